#pragma once
// Bytes coded with a carry-less range coder (32-bit low and range, top 2^24,
// bottom 2^16), one adaptive model per interleaved channel; the coder's
// bytes are 8-bit values of the bit stream.
#include <cstdint>

#include "unpack/bit_reader.h"
#include "unpack/frequency_model.h"

namespace vzn {

class RangeDecoder {
 public:
  // Top and bottom of the carry-less coder.
  static constexpr uint32_t TOP = 1u << 24;
  static constexpr uint32_t BOTTOM = 1u << 16;

  explicit RangeDecoder(BitReader& reader) : reader_(reader) {}

  // The normalisation test that the writing side shares: true while the top
  // byte of low must be shifted out. An interval that straddles a top-byte
  // boundary while narrower than BOTTOM is cut back to end at that boundary,
  // so that no carry can reach a byte already shifted out.
  static bool MustShift(uint32_t low, uint32_t* range) {
    if ((low ^ (low + *range)) < TOP) return true;
    if (*range >= BOTTOM) return false;
    *range = (0 - low) & (BOTTOM - 1);
    return true;
  }

  // ceil(2^64 / divisor), for 1 < divisor < 2^16.
  static uint64_t ReciprocalCeiling(uint32_t divisor);
  // floor(range / total), given reciprocal = ReciprocalCeiling(total) and
  // total < 2^32: the high half of range * reciprocal. It is exact because
  // range * (reciprocal * total - 2^64) < 2^32 * total < 2^64, so the excess
  // never reaches the next multiple of total.
  static uint32_t ScaledRange(uint32_t range, uint64_t reciprocal) {
#ifdef __SIZEOF_INT128__
    // One multiplication where the processor has a 64-bit one.
    return uint32_t((unsigned __int128)range * reciprocal >> 64);
#else
    const uint64_t low = uint64_t(range) * uint32_t(reciprocal);
    const uint64_t high = uint64_t(range) * uint32_t(reciprocal >> 32) + (low >> 32);
    return uint32_t(high >> 32);
#endif
  }

  // Fills n bytes, channels 1 to 4: (n / channels) * channels coded bytes,
  // models in turn, then n % channels raw 8-bit values. False when the
  // stream holds an impossible value (invalid data); the block ends there.
  bool DecodeBlock(uint8_t* destination, uint32_t n, uint32_t channels);

 private:
  void FillReciprocals();

  BitReader& reader_;
  FrequencyModel models_[4];
  // ceil(2^64 / total) for every total a model can have: range / total is
  // then two multiplications, where a division would keep every symbol
  // waiting for it. Filled at the first block.
  uint64_t reciprocals_[FrequencyModel::LIMIT + 1 - FrequencyModel::SMALLEST_TOTAL];
  bool reciprocalsReady_ = false;
};

}  // namespace vzn
