#include "unpack/byte_predictor.h"

#include <cstring>

namespace vzn {

void BytePredictor::Reset(uint32_t mask) {
  std::memset(histograms_, 0, sizeof histograms_);
  h0_ = h1_ = h2_ = h3_ = 0;
  kind_ = 0;
  mask_ = mask;
  counter_ = 0;
  predictions_[0] = 0;
  Predict();
}

// The fewest distinct residuals win; on a tie the lower kind.
void BytePredictor::ChooseKind() {
  uint32_t fewest = UINT32_MAX;
  for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
    uint32_t distinct = 0;
    for (uint16_t count : histograms_[kind]) distinct += count != 0;
    if (distinct < fewest) {
      fewest = distinct;
      kind_ = kind;
    }
  }
  std::memset(histograms_, 0, sizeof histograms_);
}

}  // namespace vzn
