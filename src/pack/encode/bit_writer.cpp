#include "pack/encode/bit_writer.h"

#include <algorithm>

namespace vzn {

std::vector<uint8_t> BitWriter::TakeWords() {
  taken_ += stored_;
  bytes_.resize(stored_);
  std::vector<uint8_t> words;
  words.swap(bytes_);
  stored_ = 0;
  return words;
}

std::vector<uint8_t> BitWriter::Finish() {
  std::vector<uint8_t> stream(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(stored_));
  if (used_ > 0) {
    const size_t size = stream.size();
    const uint32_t word = uint32_t(pending_ >> 32);
    stream.resize(size + 4);
    for (int i = 0; i < 4; ++i) stream[size + i] = uint8_t(word >> (8 * i));
  }
  return stream;
}

// Doubling, so that a stream costs a copy of itself at most.
void BitWriter::Grow() { bytes_.resize(std::max<size_t>(256, 2 * bytes_.size())); }

}  // namespace vzn
