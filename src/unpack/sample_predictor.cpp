// Values are 32-bit and wrap: corrupt data may drive them anywhere, and the
// reader must still compute what the format defines, without overflow.
#include "unpack/sample_predictor.h"

namespace vzn {
namespace {

// The value that a residual of 0 would give; the shift of kind 4 is
// arithmetic on the signed value.
inline uint32_t Prediction(uint32_t kind, uint32_t s1, uint32_t s2, uint32_t s3, int32_t last,
                           int32_t beforeLast) {
  switch (kind) {
    case 0:
      return s1 + SamplePredictor::Damping(last);
    case 1:
      return s1 + SamplePredictor::Correction(last, beforeLast);
    case 2:
      return 2 * s1 - s2 + SamplePredictor::Correction(last, beforeLast);
    case 3:
      return 3 * (s1 - s2) + s3;
    default:
      return uint32_t(int32_t(4 * s1 - 3 * s2 + s3) >> 1) + SamplePredictor::Correction(last, beforeLast);
  }
}

}  // namespace

// The history in locals. Only the block's own kind reads the residual
// memory, so one pair of memories stands for the per-kind ones of the
// format. Inlined where the kind is a constant, so that the loop carries no
// test of it.
template <bool kDecoding>
inline __attribute__((always_inline)) void SamplePredictor::RunBlock(uint32_t kind, const int32_t* input,
                                                                    int32_t* output, uint32_t count) {
  uint32_t s1 = uint32_t(s1_), s2 = uint32_t(s2_), s3 = uint32_t(s3_);
  int32_t last = 0, beforeLast = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t prediction = Prediction(kind, s1, s2, s3, last, beforeLast);
    const uint32_t value = kDecoding ? prediction + uint32_t(input[i]) : uint32_t(input[i]);
    const int32_t residual = kDecoding ? input[i] : int32_t(value - prediction);
    output[i] = kDecoding ? int32_t(value) : residual;
    beforeLast = last;
    last = residual;
    s3 = s2;
    s2 = s1;
    s1 = value;
  }
  s1_ = int32_t(s1);
  s2_ = int32_t(s2);
  s3_ = int32_t(s3);
}

// One loop per kind, except in builds for size, which keep one loop that
// tests the kind at every sample.
template <bool kDecoding>
void SamplePredictor::RunBlockOfKind(uint32_t kind, const int32_t* input, int32_t* output, uint32_t count) {
#ifdef __OPTIMIZE_SIZE__
  RunBlock<kDecoding>(kind, input, output, count);
#else
  switch (kind) {
    case 0:
      return RunBlock<kDecoding>(0, input, output, count);
    case 1:
      return RunBlock<kDecoding>(1, input, output, count);
    case 2:
      return RunBlock<kDecoding>(2, input, output, count);
    case 3:
      return RunBlock<kDecoding>(3, input, output, count);
    default:
      return RunBlock<kDecoding>(4, input, output, count);
  }
#endif
}

void SamplePredictor::DecodeBlock(uint32_t kind, const int32_t* residuals, int32_t* values,
                                  uint32_t count) {
  RunBlockOfKind<true>(kind, residuals, values, count);
}

void SamplePredictor::EncodeBlock(uint32_t kind, const int32_t* values, int32_t* residuals,
                                  uint32_t count) {
  RunBlockOfKind<false>(kind, values, residuals, count);
}

}  // namespace vzn
