#pragma once
// AES decryption of encrypted entry data (ECB, 16-byte blocks).
#include <cstdint>
#include "sys/result_code.h"

namespace vzn {

// Encryption kinds of an entry that use AES.
constexpr uint32_t AES_KIND_128 = 1;  // MD5 of the password as key
constexpr uint32_t AES_KIND_256 = 2;  // SHA-256 of the password as key

// Direction markers: a cleared context (0) is usable in neither direction.
constexpr uint32_t AES_DECRYPTION = 1;
constexpr uint32_t AES_ENCRYPTION = 2;

struct AesDecryptContext {
  uint32_t roundKeys[64];  // the plain forward schedule, 4 * (rounds + 1) used
  uint32_t rounds;         // 10, 12 or 14; 0 after a refused key
  uint32_t direction;      // AES_DECRYPTION once a key is in place
};
static_assert(sizeof(AesDecryptContext) == 66 * 4, "schedule, rounds and marker");

// Key lengths 16, 24 and 32 give 10, 12 and 14 rounds and return 1; any other
// length sets rounds to 0 and returns 0.
int AesExpandKey(const uint8_t* key, uint32_t keyLength, AesDecryptContext& context);

// One block; in and out may be the same. Returns 0 and writes nothing when the
// context holds no decryption schedule.
int AesDecryptBlock(const uint8_t in[16], uint8_t out[16], const AesDecryptContext& context);

// Decrypts ceil(count / 16) blocks in place, each on its own (ECB). The caller
// guarantees that bytes holds count rounded up to a multiple of 16. Returns 0;
// RESULT_UNKNOWN_FORMAT when kind is neither AES_KIND_128 nor AES_KIND_256,
// RESULT_INVALID_ARGUMENTS when the context holds no decryption schedule; in both
// cases nothing is decrypted.
int DecryptPacked(uint8_t* bytes, uint32_t count, uint32_t kind,
                  const AesDecryptContext& context);

}  // namespace vzn
