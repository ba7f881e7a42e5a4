/*
 * Resets the predictor, offers its in-place coding and picks the next kind; both directions share
 * Run and differ only in its template flag.
 */
#include "unpack/byte_predictor.h"

#include <cstring>

namespace vzn {

void BytePredictor::Reset(uint32_t mask) {
  std::memset(seen_, 0, sizeof seen_);
  history_ = {};
  kind_ = 0;
  mask_ = mask;
  counter_ = 0;
}

void BytePredictor::DecodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride) {
  // Input and output may overlap because each byte is read before the same position is written.
  Run<true>(InPlace{bytes, stride}, bytes, count, stride);
}

void BytePredictor::EncodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride) {
  Run<false>(InPlace{bytes, stride}, bytes, count, stride);
}

// The fewest distinct residuals win; on a tie the lower kind.
void BytePredictor::ChooseKind() {
  uint32_t fewest = UINT32_MAX;
  for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
    uint32_t distinct = 0;
    for (uint8_t mark : seen_[kind]) distinct += mark;
    if (distinct < fewest) {
      fewest = distinct;
      kind_ = kind;
    }
  }
  // Clean marks make the next choice depend only on the bytes that follow this one.
  std::memset(seen_, 0, sizeof seen_);
}

}  // namespace vzn
