#pragma once
// Entry keys: a digest of the password, with no salt and no iteration, so
// that a password always gives the same key for a kind.
#include <cstdint>

#include "crypto/aes.h"
#include "crypto/aes_encrypt.h"

namespace vzn {

// password: length bytes without a terminator (at most 271, as the password
// buffers hold). Kind AES_KIND_128 keys AES-128 with MD5 of the password; any
// other kind keys AES-256 with SHA-256 of it, where an empty password leaves
// the all-zero key. Clears the context first; returns 1, or 0 when the key
// schedule is refused.
int DeriveEntryKey(const char* password, uint32_t length, uint32_t kind,
                   AesDecryptContext& context);

// The same key for the writing side (defined apart, so the installer does not
// link the encryption).
int DeriveEntryEncryptKey(const char* password, uint32_t length, uint32_t kind,
                          AesEncryptContext& context);

// The key bytes of both: writes 16 or 32 bytes into key and returns the count.
uint32_t EntryKeyFromPassword(const char* password, uint32_t length, uint32_t kind,
                              uint8_t key[32]);

}  // namespace vzn
