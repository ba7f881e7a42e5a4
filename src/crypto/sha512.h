#pragma once
#include <cstdint>

namespace vzn {

// SHA-512 with the archive format's final padding: a message of 111 bytes
// modulo 128 takes a second block (all other lengths agree with FIPS 180-2).
struct Sha512Context {
  uint64_t state[8];
  uint64_t bitCount[2];  // low word first
  uint8_t buffer[128];
};

void Sha512Init(Sha512Context& context);
void Sha512Update(Sha512Context& context, const void* data, uint32_t length);
void Sha512Final(uint8_t digest[64], Sha512Context& context);

}  // namespace vzn
