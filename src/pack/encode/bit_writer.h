#pragma once
// The writing side of the compressed streams' bit order: bits fill 32-bit
// words from bit 31 down, and each word is stored little-endian.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vzn {

class BitWriter {
 public:
  // The low n bits of value, most significant first; 0 <= n <= 32. Inline:
  // the symbol loops of the encoders call it for every code.
  void WriteBits(uint32_t value, uint32_t n) {
    const uint64_t bits = value & ((uint64_t{1} << n) - 1);
    // Two shifts, so that neither reaches 64 when n or used_ is 0.
    pending_ |= (bits << (32 - n)) << (32 - used_);
    used_ += n;
    if (used_ >= 32) {
      StoreWord(uint32_t(pending_ >> 32));
      pending_ <<= 32;
      used_ -= 32;
    }
  }
  void WriteFlag(bool set) { WriteBits(set ? 1 : 0, 1); }
  // A byte of the stream is an 8-bit value like any other.
  void WriteByte(uint8_t byte) { WriteBits(byte, 8); }

  uint64_t BitCount() const { return (taken_ + stored_) * 8 + used_; }
  // The whole words written since the last call, so that a long stream need
  // not be held whole; Finish then gives the rest.
  std::vector<uint8_t> TakeWords();
  // The stream so far (after the words taken), its last word completed with
  // zero bits.
  std::vector<uint8_t> Finish();

 private:
  void StoreWord(uint32_t word) {
    if (stored_ + 4 > bytes_.size()) Grow();
    uint8_t* at = bytes_.data() + stored_;
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
    stored_ += 4;
  }
  void Grow();

  std::vector<uint8_t> bytes_;  // whole words in the first stored_ bytes, room after them
  size_t stored_ = 0;
  uint64_t taken_ = 0;    // bytes of whole words handed out by TakeWords
  uint64_t pending_ = 0;  // the bits of the word being filled, at the top of 32
  uint32_t used_ = 0;     // bits in pending_
};

}  // namespace vzn
