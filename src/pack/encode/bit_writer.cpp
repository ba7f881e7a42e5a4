#include "pack/encode/bit_writer.h"

#include <cstddef>

namespace vzn {

void BitWriter::WriteBits(uint32_t value, uint32_t n) {
  if (n == 0) return;
  const uint64_t bits = n == 32 ? value : value & ((1u << n) - 1);
  pending_ |= bits << (64 - used_ - n);
  used_ += n;
  if (used_ >= 32) {
    StoreWord(uint32_t(pending_ >> 32));
    pending_ <<= 32;
    used_ -= 32;
  }
}

std::vector<uint8_t> BitWriter::TakeWords() {
  taken_ += bytes_.size();
  std::vector<uint8_t> words;
  words.swap(bytes_);
  return words;
}

std::vector<uint8_t> BitWriter::Finish() {
  std::vector<uint8_t> stream = bytes_;
  if (used_ > 0) {
    const size_t size = stream.size();
    const uint32_t word = uint32_t(pending_ >> 32);
    stream.resize(size + 4);
    for (int i = 0; i < 4; ++i) stream[size + i] = uint8_t(word >> (8 * i));
  }
  return stream;
}

void BitWriter::StoreWord(uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(word >> (8 * i)));
}

}  // namespace vzn
