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

 private:
  // Residuals to values when decoding, values to residuals otherwise.
  template <bool kDecoding>
  void RunBlock(uint32_t kind, const int32_t* input, int32_t* output, uint32_t count);
  template <bool kDecoding>
  void RunBlockOfKind(uint32_t kind, const int32_t* input, int32_t* output, uint32_t count);

  int32_t s1_ = 0, s2_ = 0, s3_ = 0;  // the last values, newest first
};

}  // namespace vzn
