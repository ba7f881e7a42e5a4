/*
 * Expands the key bytes from EntryKeyFromPassword into an encryption context, so a password and
 * kind give the same key here as for decryption.
 */
#include <cstring>

#include "crypto/entry_key.h"
#include "crypto/wipe.h"

namespace vzn {

int DeriveEntryEncryptKey(const char* password, uint32_t length, uint32_t kind,
                          AesEncryptContext& context) {
  std::memset(&context, 0, sizeof context);
  uint8_t key[32];
  const uint32_t keyLength = EntryKeyFromPassword(password, length, kind, key);
  const int expanded = AesExpandEncryptKey(key, keyLength, context);
  WipeBytes(key, sizeof key);
  return expanded;
}

}  // namespace vzn
