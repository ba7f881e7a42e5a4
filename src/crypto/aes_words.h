#pragma once
// Column arithmetic shared by both directions of the portable cipher. A column
// is one 32-bit word with row 0 in the low byte, so that a block is four
// little-endian loads and a byte rotation moves every row at once.
#include <cstdint>

namespace vzn {

inline uint32_t RotateRight32(uint32_t value, int shift) {
  return value >> shift | value << (32 - shift);
}

// Multiplication by x of all four bytes at once.
inline uint32_t XtimeWord(uint32_t column) {
  return (column & 0x7F7F7F7Fu) << 1 ^ ((column >> 7) & 0x01010101u) * 0x1B;
}

// Row i receives 2*a[i] + 3*a[i+1] + a[i+2] + a[i+3].
inline uint32_t MixColumnWord(uint32_t column) {
  const uint32_t pairs = column ^ RotateRight32(column, 8);
  return XtimeWord(pairs) ^ RotateRight32(column, 8) ^ RotateRight32(pairs, 16);
}

// The inverse matrix factors into MixColumns after multiplying by
// 4x^2 + 5, which costs two more xtime steps instead of a table.
inline uint32_t InverseMixColumnWord(uint32_t column) {
  const uint32_t quad = XtimeWord(XtimeWord(column ^ RotateRight32(column, 16)));
  return MixColumnWord(column ^ quad);
}

}  // namespace vzn
