#pragma once
// The residuals of one channel's block under every predictor kind of the
// 16-bit sample section, in one pass over the values: the kinds share the
// values and differ only in their prediction and in the residual memory
// that the block starts afresh.
#include <cstdint>

#include "unpack/method5_format.h"
#include "unpack/sample_predictor.h"

namespace vzn {

// The values before a block that the predictors read (the previous block's
// last three, or zeros at the start of an entry).
constexpr uint32_t PREDICTOR_HISTORY = 3;

struct KindResiduals {
  int32_t residuals[SamplePredictor::KIND_COUNT][SAMPLE_BLOCK_LENGTH];
};

// values[-3] to values[-1] hold the history, values[0] to values[count - 1]
// the block (count at most SAMPLE_BLOCK_LENGTH); the residuals are the ones
// that SamplePredictor::EncodeBlock gives for each kind.
void ComputeKindResiduals(const int32_t* values, uint32_t count, KindResiduals* out);

}  // namespace vzn
