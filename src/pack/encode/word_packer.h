#pragma once
// The bit order of BitWriter (bits fill 32-bit words from bit 31 down, each
// word stored little-endian) for streams of megabytes written a code at a
// time: a code is shifted into a 64-bit register, whole words go to a buffer
// that grows by large steps, and the stream is handed over without a copy.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vzn {

class WordPacker {
 public:
  // Room for about this many bytes, so that the buffer seldom moves.
  void Reserve(size_t bytes) { bytes_.reserve(bytes + 4); }

  // The low n bits of value, most significant first; 0 <= n <= 32.
  void WriteBits(uint32_t value, uint32_t n) {
    pending_ = (pending_ << n) | (value & (uint64_t(0xFFFFFFFF) >> (32 - n)));
    used_ += n;
    if (used_ >= 32) {
      used_ -= 32;
      StoreWord(uint32_t(pending_ >> used_));
    }
  }
  void WriteByte(uint8_t byte) { WriteBits(byte, 8); }
  // The first bitCount bits of a stream of this bit order, as
  // BitWriter::Finish gives it.
  void WriteStream(const std::vector<uint8_t>& stream, uint64_t bitCount);

  // The stream, its last word completed with zero bits; the packer is empty
  // afterwards.
  std::vector<uint8_t> Finish();

 private:
  void StoreWord(uint32_t word) {
    if (filled_ + 4 > bytes_.size()) Grow();
    uint8_t* at = bytes_.data() + filled_;
    at[0] = uint8_t(word);
    at[1] = uint8_t(word >> 8);
    at[2] = uint8_t(word >> 16);
    at[3] = uint8_t(word >> 24);
    filled_ += 4;
  }
  void Grow();

  std::vector<uint8_t> bytes_;  // whole words in the first filled_ bytes
  size_t filled_ = 0;
  uint64_t pending_ = 0;  // its low used_ bits are still to be stored
  uint32_t used_ = 0;
};

}  // namespace vzn
