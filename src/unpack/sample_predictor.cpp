// Values are 32-bit and wrap: corrupt data may drive them anywhere, and the
// reader must still compute what the format defines, without overflow.
#include "unpack/sample_predictor.h"

namespace vzn {
namespace {

uint32_t Magnitude(int32_t x) { return x < 0 ? 0u - uint32_t(x) : uint32_t(x); }

// Half the last residual, and a half of that more when the one before it
// pointed the same way.
uint32_t Correction(int32_t last, int32_t beforeLast) {
  uint32_t half = Magnitude(last) >> 1;
  if (last > 0) return beforeLast > 0 ? half + (half >> 1) : half;
  if (beforeLast < 0) half += half >> 1;
  return 0u - half;
}

// A sixteenth of the last residual, toward zero.
uint32_t Damping(int32_t last) {
  const uint32_t part = Magnitude(last) >> 4;
  return last < 0 ? 0u - part : part;
}

}  // namespace

// The value that a residual of 0 would give; the shift of kind 4 is
// arithmetic on the signed value.
uint32_t SamplePredictor::Prediction() const {
  const uint32_t s1 = uint32_t(s1_), s2 = uint32_t(s2_), s3 = uint32_t(s3_);
  switch (kind_) {
    case 0:
      return s1 + Damping(last_);
    case 1:
      return s1 + Correction(last_, beforeLast_);
    case 2:
      return 2 * s1 - s2 + Correction(last_, beforeLast_);
    case 3:
      return 3 * (s1 - s2) + s3;
    default:
      return uint32_t(int32_t(4 * s1 - 3 * s2 + s3) >> 1) + Correction(last_, beforeLast_);
  }
}

// Only the block's own kind reads the residual memory, so one pair of
// memories stands for the per-kind ones of the format.
void SamplePredictor::Advance(int32_t residual, int32_t value) {
  beforeLast_ = last_;
  last_ = residual;
  s3_ = s2_;
  s2_ = s1_;
  s1_ = value;
}

void SamplePredictor::DecodeBlock(uint32_t kind, const int32_t* residuals, int32_t* values,
                                  uint32_t count) {
  kind_ = kind;
  last_ = beforeLast_ = 0;
  for (uint32_t i = 0; i < count; ++i) {
    values[i] = int32_t(Prediction() + uint32_t(residuals[i]));
    Advance(residuals[i], values[i]);
  }
}

void SamplePredictor::EncodeBlock(uint32_t kind, const int32_t* values, int32_t* residuals,
                                  uint32_t count) {
  kind_ = kind;
  last_ = beforeLast_ = 0;
  for (uint32_t i = 0; i < count; ++i) {
    residuals[i] = int32_t(uint32_t(values[i]) - Prediction());
    Advance(residuals[i], values[i]);
  }
}

}  // namespace vzn
