#pragma once
// How far two byte runs agree, compared a word at a time.
#include <cstdint>
#include <cstring>

namespace vzn {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the first differing byte is taken from the low end of a word");

// The length of the common prefix of a and b, known to be at least from,
// counted no further than limit (both runs must hold limit bytes).
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t limit) {
  uint32_t length = from;
  while (limit - length >= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    const uint64_t difference = x ^ y;
    if (difference != 0) return length + (static_cast<uint32_t>(__builtin_ctzll(difference)) >> 3);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

}  // namespace vzn
