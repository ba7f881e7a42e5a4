#pragma once
// The predictor of one channel of 16-bit samples. Each block names one of
// five polynomial predictions over the channel's last three values; all but
// kind 3 add a correction from the block's last two residuals. The values
// carry over from block to block, the residual memory does not.
#include <cstdint>

namespace vzn {

class SamplePredictor {
 public:
  // Kinds 5 to 7 fit the stream's 3-bit field but have no rule.
  static constexpr uint32_t KIND_COUNT = 5;

  // The state at the start of an entry.
  void Reset() { *this = SamplePredictor(); }

  // A block of count values with this kind (below KIND_COUNT): the values
  // from their residuals, or the residuals of the values.
  void DecodeBlock(uint32_t kind, const int32_t* residuals, int32_t* values, uint32_t count);
  void EncodeBlock(uint32_t kind, const int32_t* values, int32_t* residuals, uint32_t count);

  // What kinds 1, 2 and 4 add to their prediction: half the last residual,
  // and a half of that more when the one before it pointed the same way;
  // with the sign of the last. Without branches: the signs of residuals are
  // as good as random.
  static uint32_t Correction(int32_t last, int32_t beforeLast) {
    const uint32_t sign = uint32_t(last >> 31);  // all ones when negative
    uint32_t half = ((uint32_t(last) ^ sign) - sign) >> 1;
    const uint32_t sameSign = uint32_t(~(last ^ beforeLast) >> 31);
    const uint32_t beforeLastSet = 0u - uint32_t(beforeLast != 0);
    half += (half >> 1) & sameSign & beforeLastSet;
    return (half ^ sign) - sign;
  }
  // What kind 0 adds: a sixteenth of the last residual, toward zero.
  static uint32_t Damping(int32_t last) {
    const uint32_t sign = uint32_t(last >> 31);
    return ((((uint32_t(last) ^ sign) - sign) >> 4) ^ sign) - sign;
  }

 private:
  // Residuals to values when decoding, values to residuals otherwise.
  template <bool kDecoding>
  void RunBlock(uint32_t kind, const int32_t* input, int32_t* output, uint32_t count);
  template <bool kDecoding>
  void RunBlockOfKind(uint32_t kind, const int32_t* input, int32_t* output, uint32_t count);

  int32_t s1_ = 0, s2_ = 0, s3_ = 0;  // the last values, newest first
};

}  // namespace vzn
