// Sums wrap on 32 bits as in the reader's predictor, whose corrections
// this takes: they have no branches, so the five kinds' chains of dependence
// run side by side.
#include "pack/encode/pcm16_kind_residuals.h"

namespace vzn {

void ComputeKindResiduals(const int32_t* values, uint32_t count, KindResiduals* out) {
  int32_t last0 = 0;
  int32_t last1 = 0, beforeLast1 = 0;
  int32_t last2 = 0, beforeLast2 = 0;
  int32_t last4 = 0, beforeLast4 = 0;
  int32_t(&r)[SamplePredictor::KIND_COUNT][SAMPLE_BLOCK_LENGTH] = out->residuals;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = uint32_t(values[i]);
    const uint32_t s1 = uint32_t(values[int32_t(i) - 1]);
    const uint32_t s2 = uint32_t(values[int32_t(i) - 2]);
    const uint32_t s3 = uint32_t(values[int32_t(i) - 3]);
    const int32_t e0 = int32_t(v - s1 - SamplePredictor::Damping(last0));
    const int32_t e1 = int32_t(v - s1 - SamplePredictor::Correction(last1, beforeLast1));
    const int32_t e2 = int32_t(v - (2 * s1 - s2) - SamplePredictor::Correction(last2, beforeLast2));
    const int32_t e3 = int32_t(v - (3 * (s1 - s2) + s3));
    const uint32_t p4 = uint32_t(int32_t(4 * s1 - 3 * s2 + s3) >> 1);
    const int32_t e4 = int32_t(v - p4 - SamplePredictor::Correction(last4, beforeLast4));
    r[0][i] = e0;
    r[1][i] = e1;
    r[2][i] = e2;
    r[3][i] = e3;
    r[4][i] = e4;
    last0 = e0;
    beforeLast1 = last1;
    last1 = e1;
    beforeLast2 = last2;
    last2 = e2;
    beforeLast4 = last4;
    last4 = e4;
  }
}

}  // namespace vzn
