#include "pack/encode/word_packer.h"

#include <algorithm>

namespace vzn {
namespace {

// Sized steps inside the reserved room: the buffer's bytes are set before
// they are written, and a step this size sets few of them twice.
constexpr size_t kGrowthStep = 1 << 16;

}  // namespace

void WordPacker::Grow() {
  const size_t size = bytes_.size();
  if (size + kGrowthStep > bytes_.capacity()) bytes_.reserve(std::max(2 * bytes_.capacity(), size + kGrowthStep));
  bytes_.resize(size + kGrowthStep);
}

void WordPacker::WriteStream(const std::vector<uint8_t>& stream, uint64_t bitCount) {
  for (size_t at = 0; bitCount > 0; at += 4) {
    const uint32_t word = uint32_t(stream[at]) | uint32_t(stream[at + 1]) << 8 | uint32_t(stream[at + 2]) << 16 |
                          uint32_t(stream[at + 3]) << 24;
    const uint32_t n = bitCount < 32 ? uint32_t(bitCount) : 32;
    WriteBits(uint32_t(uint64_t(word) >> (32 - n)), n);
    bitCount -= n;
  }
}

std::vector<uint8_t> WordPacker::Finish() {
  if (used_ > 0) WriteBits(0, 32 - used_);
  bytes_.resize(filled_);
  std::vector<uint8_t> stream = std::move(bytes_);
  *this = WordPacker();
  return stream;
}

}  // namespace vzn
