#pragma once
// The copy of a match inside the window, with the result of a byte-by-byte
// copy but in whole words wherever that gives the same bytes. Short copies
// take two overlapping moves instead of a loop, whose exit the processor
// could not foresee.
#include <cstdint>
#include <cstring>

namespace vzn {

namespace lz_copy {

constexpr uint32_t WORD_BYTES = 8;

template <uint32_t N>
inline void Move(uint8_t* to, const uint8_t* from) {
  uint8_t piece[N];
  std::memcpy(piece, from, N);
  std::memcpy(to, piece, N);
}

// The source lies ahead of the destination (it wrapped around the window's
// end), or is the destination itself (a distance of a whole window): every
// byte is read before the copy reaches it.
inline void CopyAhead(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (; length >= WORD_BYTES; length -= WORD_BYTES, to += WORD_BYTES, from += WORD_BYTES) {
    Move<WORD_BYTES>(to, from);
  }
  while (length--) *to++ = *from++;
}

// The source ends before the destination starts, or lies at least a word
// behind it: a word read there holds final bytes only. The last word may
// overlap the one before; it writes the same bytes again.
inline void CopyBehind(uint8_t* to, const uint8_t* from, uint32_t length) {
  uint8_t* const toEnd = to + length;
  const uint8_t* const fromEnd = from + length;
  if (length >= WORD_BYTES) {
    do {
      Move<WORD_BYTES>(to, from);
      to += WORD_BYTES;
      from += WORD_BYTES;
    } while (uint32_t(toEnd - to) >= WORD_BYTES);
    if (to != toEnd) Move<WORD_BYTES>(toEnd - WORD_BYTES, fromEnd - WORD_BYTES);
  } else if (length >= 4) {
    Move<4>(to, from);
    Move<4>(toEnd - 4, fromEnd - 4);
  } else if (length >= 2) {
    Move<2>(to, from);
    Move<2>(toEnd - 2, fromEnd - 2);
  } else if (length == 1) {
    *to = *from;
  }
}

}  // namespace lz_copy

// A source closer behind than the length repeats its pattern; once one
// stride of whole patterns (a word or more) is out, the copy can read a
// stride back instead.
inline void CopyMatchInWindow(uint8_t* to, const uint8_t* from, uint32_t length) {
  if (from >= to) return lz_copy::CopyAhead(to, from, length);
  const uint32_t distance = uint32_t(to - from);
  if (distance >= lz_copy::WORD_BYTES || distance >= length) return lz_copy::CopyBehind(to, from, length);
  const uint32_t stride = (lz_copy::WORD_BYTES + distance - 1) / distance * distance;
  const uint32_t first = length < stride ? length : stride;
  for (uint32_t i = 0; i < first; ++i) to[i] = from[i];
  if (length > stride) lz_copy::CopyBehind(to + stride, to, length - stride);
}

// Bytes past a match's end that CopyMatchOverrunning may overwrite.
constexpr uint32_t MATCH_COPY_OVERRUN = 2 * lz_copy::WORD_BYTES;

// For a source at least a word behind the destination, where the bytes just
// past the match's end are not needed yet: whole words, two at least, with
// no test of the length for the short matches that most are. Every word read
// holds final bytes, as in CopyBehind; up to MATCH_COPY_OVERRUN bytes past
// the end are overwritten, and as many past the source's end are read.
inline void CopyMatchOverrunning(uint8_t* to, const uint8_t* from, uint32_t length) {
  uint8_t* const toEnd = to + length;
  lz_copy::Move<lz_copy::WORD_BYTES>(to, from);
  lz_copy::Move<lz_copy::WORD_BYTES>(to + lz_copy::WORD_BYTES, from + lz_copy::WORD_BYTES);
  to += 2 * lz_copy::WORD_BYTES;
  from += 2 * lz_copy::WORD_BYTES;
  while (to < toEnd) {
    lz_copy::Move<lz_copy::WORD_BYTES>(to, from);
    to += lz_copy::WORD_BYTES;
    from += lz_copy::WORD_BYTES;
  }
}

}  // namespace vzn
