#pragma once
#include <cstdint>

namespace vzn {

struct Md5Context {
  uint32_t state[4];
  uint32_t bitCountLow;
  uint32_t bitCountHigh;
  uint8_t buffer[64];
};

void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const void* data, uint32_t length);
void Md5Final(uint8_t digest[16], Md5Context& context);
// One-shot form for short inputs: hashes at most the first 276 bytes.
void Md5Digest(const void* data, int32_t length, uint8_t digest[16]);

}  // namespace vzn
