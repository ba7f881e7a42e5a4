#pragma once
// AES encryption for the writing side (the installer never links it).
#include <cstdint>

#include "crypto/aes.h"

namespace vzn {

struct AesEncryptContext {
  uint32_t roundKeys[64];  // the forward schedule, 4 * (rounds + 1) used
  uint32_t rounds;         // 10, 12 or 14; 0 after a refused key
  uint32_t direction;      // AES_ENCRYPTION once a key is in place
};
static_assert(sizeof(AesEncryptContext) == sizeof(AesDecryptContext), "same schedule");

// Key lengths 16, 24 and 32 return 1; any other sets rounds to 0 and returns 0.
int AesExpandEncryptKey(const uint8_t* key, uint32_t keyLength, AesEncryptContext& context);

// One block; in and out may be the same. Returns 0 and writes nothing when the
// context holds no encryption schedule.
int AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesEncryptContext& context);

// Encrypts ceil(count / 16) blocks in place (ECB); the caller guarantees room
// for count rounded up to a multiple of 16. Returns 0, or RESULT_INVALID_ARGUMENTS
// (and encrypts nothing) when the context holds no encryption schedule.
int EncryptPacked(uint8_t* bytes, uint32_t count, const AesEncryptContext& context);

}  // namespace vzn
