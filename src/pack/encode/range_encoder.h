#pragma once
// The writing side of range-coded blocks: the carry-less coder with the same
// models as the reader, its bytes written as 8-bit values of the bit stream.
#include <cstdint>

#include "pack/encode/bit_writer.h"

namespace vzn {

// Writes n bytes as one range-coded block body (no block header): with
// 1 to 4 channels, (n / channels) * channels coded bytes with a model per
// channel in turn, the coder's final bytes, then the n % channels remaining
// bytes as raw 8-bit values, so that the reader's stream goes on right after.
void EncodeRangeBlock(BitWriter& writer, const uint8_t* bytes, uint32_t n, uint32_t channels);

// The bits EncodeRangeBlock would write, without writing them.
uint64_t RangeBlockBits(const uint8_t* bytes, uint32_t n, uint32_t channels);

}  // namespace vzn
