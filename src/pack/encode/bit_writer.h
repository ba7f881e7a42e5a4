#pragma once
// The writing side of the compressed streams' bit order: bits fill 32-bit
// words from bit 31 down, and each word is stored little-endian.
#include <cstdint>
#include <vector>

namespace vzn {

class BitWriter {
 public:
  // The low n bits of value, most significant first; 0 <= n <= 32.
  void WriteBits(uint32_t value, uint32_t n);
  void WriteFlag(bool set) { WriteBits(set ? 1 : 0, 1); }
  // A byte of the stream is an 8-bit value like any other.
  void WriteByte(uint8_t byte) { WriteBits(byte, 8); }

  uint64_t BitCount() const { return (taken_ + bytes_.size()) * 8 + used_; }
  // The whole words written since the last call, so that a long stream need
  // not be held whole; Finish then gives the rest.
  std::vector<uint8_t> TakeWords();
  // The stream so far (after the words taken), its last word completed with
  // zero bits.
  std::vector<uint8_t> Finish();

 private:
  void StoreWord(uint32_t word);

  std::vector<uint8_t> bytes_;  // whole words
  uint64_t taken_ = 0;          // bytes of whole words handed out by TakeWords
  uint64_t pending_ = 0;        // the bits of the word being filled, at the top of 32
  uint32_t used_ = 0;           // bits in pending_
};

}  // namespace vzn
