#pragma once
// The adaptive predictor of one channel of 8-bit samples. A byte travels as
// its difference from one of six polynomial predictions over the channel's
// last four bytes; every 512 or 1,024 bytes the predictor switches to the
// prediction whose residuals took the fewest distinct values meanwhile. The
// choice depends only on the bytes themselves, so the writer runs the same
// updates as the reader and never sends it.
#include <cstdint>

namespace vzn {

class BytePredictor {
 public:
  static constexpr uint32_t KIND_COUNT = 6;
  // The kind is chosen again whenever the counter AND the mask equals the mask.
  static constexpr uint32_t MASK_ONE_CHANNEL = 1023;
  static constexpr uint32_t MASK_TWO_CHANNELS = 511;

  // The state at the start of an entry: everything 0 but the mask.
  void Reset(uint32_t mask);

  // In place, the count bytes at bytes[0], bytes[stride], ...: coded symbols
  // become the bytes they stand for, or bytes the symbols that code them.
  void DecodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride) { Run<true>(bytes, count, stride); }
  void EncodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride) { Run<false>(bytes, count, stride); }

  // One byte at a time.
  uint8_t Decode(uint8_t symbol) {
    DecodeBytes(&symbol, 1, 1);
    return symbol;
  }
  uint8_t Encode(uint8_t value) {
    EncodeBytes(&value, 1, 1);
    return value;
  }

  uint32_t Kind() const { return kind_; }

 private:
  template <bool kDecoding>
  void Run(uint8_t* bytes, uint32_t count, uint32_t stride);
  void ChooseKind();

  // Which residuals each kind has needed since the last choice: only the
  // number of distinct ones counts, and a mark is a store with no load
  // before it, where a counter would chain each byte's update to the last.
  uint8_t seen_[KIND_COUNT][256];
  uint32_t h0_, h1_, h2_, h3_;  // the channel's last bytes, newest first
  uint32_t kind_;
  uint32_t mask_;
  uint32_t counter_;
};

}  // namespace vzn
