#pragma once
// How a 16-bit stereo block joins its two predicted channels x and y into
// the sample pairs (first, second): modes 1 and 2 carry a side channel and a
// mid channel, modes 0 and 3 the channels as they are. Sums wrap on 32 bits;
// the shifts are arithmetic.
#include <cstdint>

namespace vzn {

constexpr uint32_t STEREO_MODE_COUNT = 4;

inline int32_t WrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrappingSubtract(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

inline void JoinChannels(uint32_t mode, int32_t x, int32_t y, int32_t* first, int32_t* second) {
  if (mode == 1 || mode == 2) {
    const int32_t side = WrappingSubtract(y, x >> 1);
    *second = side;
    *first = WrappingAdd(x, mode == 1 ? side : side >> 1);
  } else {
    *first = x;
    *second = y;
  }
}

// The inverse, for the writer.
inline void SplitChannels(uint32_t mode, int32_t first, int32_t second, int32_t* x, int32_t* y) {
  if (mode == 1 || mode == 2) {
    const int32_t mid = WrappingSubtract(first, mode == 1 ? second : second >> 1);
    *x = mid;
    *y = WrappingAdd(second, mid >> 1);
  } else {
    *x = first;
    *y = second;
  }
}

}  // namespace vzn
