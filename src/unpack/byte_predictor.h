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

  // The byte that a coded symbol stands for.
  uint8_t Decode(uint8_t symbol) {
    const uint8_t value = Apply(symbol);
    Advance(value);
    return value;
  }
  // The symbol that codes a byte.
  uint8_t Encode(uint8_t value) {
    const uint8_t symbol = Apply(value);
    Advance(value);
    return symbol;
  }

  uint32_t Kind() const { return kind_; }

 private:
  // Kind 0 sends the byte itself, the others the prediction minus the byte:
  // either way the map is its own inverse, so one rule serves both ways.
  uint8_t Apply(uint8_t x) const {
    return kind_ == 0 ? x : uint8_t(predictions_[kind_] - x);
  }
  // Every kind counts the residual it would have needed for this byte.
  void Advance(uint8_t value) {
    ++histograms_[0][value];
    for (uint32_t kind = 1; kind < KIND_COUNT; ++kind) {
      ++histograms_[kind][uint8_t(predictions_[kind] - value)];
    }
    h3_ = h2_;
    h2_ = h1_;
    h1_ = h0_;
    h0_ = value;
    Predict();
    if ((counter_ & mask_) == mask_) ChooseKind();
    ++counter_;
  }

  // On the byte values 0 to 255 as integers, then modulo 256; the halving of
  // kind 4 rounds toward minus infinity.
  void Predict() {
    const int32_t h0 = h0_, h1 = h1_, h2 = h2_, h3 = h3_;
    predictions_[1] = uint8_t(h0);
    predictions_[2] = uint8_t(2 * h0 - h1);
    predictions_[3] = uint8_t(3 * h0 - 3 * h1 + h2);
    predictions_[4] = uint8_t((4 * h0 - 3 * h1 + h2) >> 1);
    predictions_[5] = uint8_t(4 * h0 + 6 * h1 - 4 * h2 + h3);
  }

  void ChooseKind();

  // A count never passes 1,024 between two choices.
  uint16_t histograms_[KIND_COUNT][256];
  static_assert(MASK_ONE_CHANNEL < UINT16_MAX, "counts fit the histograms");
  // The next byte as each kind predicts it (kind 0 predicts nothing).
  uint8_t predictions_[KIND_COUNT];
  uint8_t h0_, h1_, h2_, h3_;  // the channel's last bytes, newest first
  uint32_t kind_;
  uint32_t mask_;
  uint32_t counter_;
};

}  // namespace vzn
