#pragma once
#include <cstdint>

namespace vzn {

// The CRC-32 register update (reflected polynomial 0xEDB88320). Callers seed
// 0xFFFFFFFF and keep the register without a final inversion. Null data gives 0.
uint32_t Crc32Update(uint32_t crc, const void* data, uint32_t length);

}  // namespace vzn
