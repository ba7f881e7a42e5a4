#pragma once
// The shape of a method 5 stream: what its writer and its reader must agree on.
#include <cstdint>

namespace vzn {

// The parameter record that opens the stream: leading raw count (32-bit
// signed), trailing raw count (32-bit signed), sample byte count, channels,
// bits per sample, 4 unused bytes; each an 8-bit value of the bit stream,
// multi-byte fields little-endian.
constexpr uint32_t METHOD5_RECORD_SIZE = 18;
constexpr uint32_t METHOD5_RECORD_LEADING = 0;
constexpr uint32_t METHOD5_RECORD_TRAILING = 4;
constexpr uint32_t METHOD5_RECORD_SAMPLE_BYTES = 8;
constexpr uint32_t METHOD5_RECORD_CHANNELS = 12;
constexpr uint32_t METHOD5_RECORD_BITS = 13;

// 8-bit blocks: a 14-bit symbol count, a split flag with two channels, the
// pre-code and the byte tables.
constexpr uint32_t BYTE_BLOCK_COUNT_BITS = 14;
constexpr uint32_t BYTE_BLOCK_MAX_SYMBOLS = (1u << BYTE_BLOCK_COUNT_BITS) - 1;
constexpr uint32_t BYTE_TABLE_SYMBOLS = 258;  // 256 and 257 carry no byte
constexpr uint32_t BYTE_TABLE_BITS = 15;
constexpr uint32_t BYTE_PRECODE_SYMBOLS = 19;
constexpr uint32_t BYTE_PRECODE_BITS = 7;

// 16-bit blocks: a flag for an explicit length, a 2-bit stereo mode, the
// length (or the full length), then one residual block per channel.
constexpr uint32_t SAMPLE_BLOCK_LENGTH = 384;
constexpr uint32_t SAMPLE_BLOCK_LENGTH_BITS = 11;
constexpr uint32_t STEREO_MODE_BITS = 2;
constexpr uint32_t RESIDUAL_KIND_BITS = 3;
constexpr uint32_t RICE_PARAMETER_BITS = 4;
// A sample section goes on while at least this many of its bytes are left.
constexpr uint32_t SAMPLE_SECTION_MIN_BYTES = 4;

// Rice quotients from here on are refused as bad data: no writer needs them
// (a larger parameter is always shorter), and the bound keeps a run of zero
// bits short and every residual inside 32-bit signed range.
constexpr uint32_t RICE_QUOTIENT_LIMIT = 1u << 16;
static_assert((uint64_t(RICE_QUOTIENT_LIMIT - 1) << 15 | 0x7FFF) <= 0x7FFFFFFF,
              "the largest accepted residual fits a 32-bit signed value");

}  // namespace vzn
