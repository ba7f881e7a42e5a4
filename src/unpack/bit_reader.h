#pragma once
// The bit input of every compressed stream: the packed bytes taken as 32-bit
// little-endian words, the bits of each word consumed from bit 31 down.
#include <cstdint>

#include "crypto/byte_order.h"

namespace vzn {

class Unpacker;

class BitReader {
 public:
  static constexpr uint32_t BUFFER_WORDS = 4096;
  // Words kept at each refill: the window of the last word before the refill
  // point reloads from its successor without a bounds test.
  static constexpr uint32_t KEPT_WORDS = 8;
  static constexpr uint32_t REFILL_INDEX = BUFFER_WORDS - KEPT_WORDS;
  static constexpr uint32_t FILL_BYTES = BUFFER_WORDS * 4;
  static constexpr uint32_t REFILL_BYTES = REFILL_INDEX * 4;
  // Decryption treats the first byte of every read as the start of a block.
  static_assert(FILL_BYTES % 16 == 0 && REFILL_BYTES % 16 == 0, "reads of whole cipher blocks");
  static_assert(FILL_BYTES == 16384 && REFILL_BYTES == 16352, "buffer of the packed stream");

  // Reads through source.ReadPacked. The buffer starts zeroed, so that a short
  // stream shows stale words, never uninitialised ones.
  explicit BitReader(Unpacker& source) : source_(source) {}

  // Fills the buffer from the first byte of the entry's packed data.
  void Start();

  // The next 32 bits of the stream, the next bit in bit 31.
  uint32_t Window() const { return window_; }

  // The next n bits as an unsigned number, 0 <= n <= 32, consumed.
  uint32_t ReadBits(uint32_t n) {
    const uint32_t value = n == 0 ? 0 : window_ >> (32 - n);
    Skip(n);
    return value;
  }
  // One bit: the window read as a signed value is negative.
  bool ReadFlag() {
    const bool set = (window_ & 0x80000000u) != 0;
    Skip(1);
    return set;
  }
  // A byte of the stream is an 8-bit value read like any other.
  uint8_t ReadByte() { return uint8_t(ReadBits(8)); }

  // Consumes n bits, 0 <= n <= 32: the word index advances by one at most, so
  // the refill point cannot be stepped over.
  void Skip(uint32_t n) {
    bitOffset_ += n;
    wordIndex_ += bitOffset_ >> 5;
    bitOffset_ &= 31;
    if (wordIndex_ == REFILL_INDEX) Refill();
    LoadWindow();
  }

 private:
  void Refill();

  void LoadWindow() {
    const uint64_t pair = uint64_t(HostToLe32(words_[wordIndex_])) << 32 |
                          HostToLe32(words_[wordIndex_ + 1]);
    window_ = uint32_t((pair << bitOffset_) >> 32);
  }

  Unpacker& source_;
  uint32_t wordIndex_ = 0;
  uint32_t bitOffset_ = 0;
  uint32_t window_ = 0;
  uint32_t words_[BUFFER_WORDS] = {};
};

}  // namespace vzn
