#include "unpack/byte_predictor.h"

#include <cstring>

namespace vzn {

void BytePredictor::Reset(uint32_t mask) {
  std::memset(seen_, 0, sizeof seen_);
  h0_ = h1_ = h2_ = h3_ = 0;
  kind_ = 0;
  mask_ = mask;
  counter_ = 0;
}

// The history, the kind and the counter stay in locals for the run: the byte stores may
// alias any member, which would otherwise be read back after each of them.
// Kind 0 sends the byte itself, the others the prediction minus the byte:
// either way the map is its own inverse, so one rule serves both ways. Every
// kind marks the residual it would have needed for the byte.
template <bool kDecoding>
void BytePredictor::Run(uint8_t* bytes, uint32_t count, uint32_t stride) {
  int32_t h0 = int32_t(h0_), h1 = int32_t(h1_), h2 = int32_t(h2_), h3 = int32_t(h3_);
  uint32_t kind = kind_, counter = counter_;
  const uint32_t mask = mask_;
  for (uint32_t i = 0; i < count; ++i) {
    // On the byte values 0 to 255 as integers, then modulo 256; the halving
    // of kind 4 rounds toward minus infinity.
    const uint8_t p1 = uint8_t(h0), p2 = uint8_t(2 * h0 - h1), p3 = uint8_t(3 * h0 - 3 * h1 + h2),
                  p4 = uint8_t((4 * h0 - 3 * h1 + h2) >> 1), p5 = uint8_t(4 * h0 + 6 * h1 - 4 * h2 + h3);
    uint8_t& byte = bytes[size_t(i) * stride];
    // A branch on the kind rather than a table: it goes the same way for
    // hundreds of bytes, and a table would put a store and a load into the
    // chain from one byte to the next.
    uint8_t mapped;
    switch (kind) {
      case 0: mapped = byte; break;
      case 1: mapped = uint8_t(p1 - byte); break;
      case 2: mapped = uint8_t(p2 - byte); break;
      case 3: mapped = uint8_t(p3 - byte); break;
      case 4: mapped = uint8_t(p4 - byte); break;
      default: mapped = uint8_t(p5 - byte); break;
    }
    const uint8_t value = kDecoding ? mapped : byte;
    byte = mapped;
    seen_[0][value] = 1;
    seen_[1][uint8_t(p1 - value)] = 1;
    seen_[2][uint8_t(p2 - value)] = 1;
    seen_[3][uint8_t(p3 - value)] = 1;
    seen_[4][uint8_t(p4 - value)] = 1;
    seen_[5][uint8_t(p5 - value)] = 1;
    h3 = h2;
    h2 = h1;
    h1 = h0;
    h0 = value;
    if ((counter & mask) == mask) {
      ChooseKind();
      kind = kind_;
    }
    ++counter;
  }
  counter_ = counter;
  h0_ = uint32_t(h0);
  h1_ = uint32_t(h1);
  h2_ = uint32_t(h2);
  h3_ = uint32_t(h3);
}

template void BytePredictor::Run<true>(uint8_t*, uint32_t, uint32_t);
template void BytePredictor::Run<false>(uint8_t*, uint32_t, uint32_t);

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
  std::memset(seen_, 0, sizeof seen_);
}

}  // namespace vzn
