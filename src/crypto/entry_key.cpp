/*
 * Digests a password into key bytes, then expands them into a decryption context. The digest step
 * stands alone so that the encrypting side can derive identical bytes.
 */
#include "crypto/entry_key.h"

#include <cstring>

#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/wipe.h"

namespace vzn {

uint32_t EntryKeyFromPassword(const char* password, uint32_t length, uint32_t kind,
                              uint8_t key[32]) {
  // MD5 fills just the first 16 bytes, so this also gives the other half a defined value.
  std::memset(key, 0, 32);
  if (kind == AES_KIND_128) {
    Md5Digest(password, static_cast<int32_t>(length), key);
    return 16;
  }
  // The one-shot digest writes nothing for an empty password: the key stays zero.
  Sha256Digest(key, password, length);
  return 32;
}

int DeriveEntryKey(const char* password, uint32_t length, uint32_t kind,
                   AesDecryptContext& context) {
  std::memset(&context, 0, sizeof context);
  uint8_t key[32];
  const uint32_t keyLength = EntryKeyFromPassword(password, length, kind, key);
  const int expanded = AesExpandKey(key, keyLength, context);
  WipeBytes(key, sizeof key);
  return expanded;
}

}  // namespace vzn
