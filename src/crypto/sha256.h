#pragma once
#include <cstdint>

namespace vzn {

// SHA-256 with the archive format's final padding: a message of 55 bytes
// modulo 64 takes a second block (all other lengths agree with FIPS 180-2).
struct Sha256Context {
  uint32_t state[8];
  uint64_t bitCount;
  uint8_t buffer[64];
};

void Sha256Init(Sha256Context& context);
void Sha256Update(Sha256Context& context, const void* data, uint32_t length);
void Sha256Final(uint8_t digest[32], Sha256Context& context);
// One-shot form: 1, or 0 without writing anything for a null pointer or length 0.
int Sha256Digest(uint8_t digest[32], const void* data, uint32_t length);

}  // namespace vzn
