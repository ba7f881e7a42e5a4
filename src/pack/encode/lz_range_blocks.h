#pragma once
// Range-coded blocks: window bytes coded with adaptive order-0 models after
// the block delta filter, for stretches of sampled data (sound, pictures)
// where that beats LZ77 with prefix codes. A block never crosses the end of
// the window, since the reader puts it into the window in one piece.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/bit_writer.h"

namespace vzn::lz {

constexpr uint32_t MAX_RANGE_BLOCK_BYTES = (1u << 15) - 1;
constexpr uint32_t RANGE_BLOCK_HEADER_BITS = 1 + 1 + 3 + 2 + 2 + 15;

// How a block's bytes are filtered and coded.
struct RangeCoding {
  bool words = false;        // the filter takes 16-bit words, else bytes
  uint32_t initialKind = 0;  // the filter's first predictor, 0-7
  uint32_t filterChannels = 1;
  uint32_t coderChannels = 1;
};

struct RangeChoice {
  RangeCoding coding;
  uint64_t bits = UINT64_MAX;  // header included
};

// The cheapest coding of these bytes among those that their statistics
// suggest; with `cheaperThan`, gives up (bits UINT64_MAX) early when no
// filter is likely to beat that many bits.
RangeChoice ChooseRangeCoding(const uint8_t* bytes, uint32_t count, uint64_t cheaperThan = UINT64_MAX);

// Header and body of one block; count at most MAX_RANGE_BLOCK_BYTES.
void WriteRangeBlock(BitWriter& writer, const uint8_t* bytes, uint32_t count, const RangeCoding& coding);

// The sizes of the blocks that `count` bytes starting at this run position
// are cut into: at the end of the reader's window (a run position that is a
// multiple of the dictionary size) and after MAX_RANGE_BLOCK_BYTES.
std::vector<uint32_t> RangePieces(uint64_t runPosition, size_t count, uint32_t dictionarySize);

}  // namespace vzn::lz
