#pragma once
// The portable CRC-32 path behind Crc32Update: the reference that the tests
// hold the CPU-specific path against.
#include <cstdint>

namespace vzn {

uint32_t Crc32UpdatePortable(uint32_t crc, const uint8_t* data, uint32_t length);

}  // namespace vzn
