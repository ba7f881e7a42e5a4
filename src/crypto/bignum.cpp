/*
 * Unsigned arithmetic on arrays of 32-bit digits, lowest digit first, with lengths passed by the
 * caller. The main path is BigModExp, which squares and multiplies through BigModMult; that forms
 * a double-length product in BigMult and reduces it through BigMod and BigDiv. Intermediate values
 * live in fixed stack arrays, so operands must stay within MAX_BIG_DIGITS digits and a dividend
 * within twice that. No state is kept between calls.
 */
#include "crypto/bignum.h"

namespace vzn {
namespace {

constexpr uint32_t kProductDigits = 2 * MAX_BIG_DIGITS;
constexpr uint32_t kHalfDigitBits = BIG_DIGIT_BITS / 2;
constexpr BigDigit kMaxDigit = 0xFFFFFFFF;
constexpr uint32_t kWindowBits = 2;  // exponent bits per step of BigModExp

static_assert(sizeof(BigDigit) * 8 == BIG_DIGIT_BITS, "a digit is 32 bits");
static_assert(MAX_BIG_DIGITS * BIG_DIGIT_BITS > 1024, "room for a 1,024-bit modulus and a carry");

// A 64-bit product of two digits never overflows even with two digits added:
// (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
inline uint64_t WideProduct(BigDigit b, BigDigit c) { return uint64_t(b) * c; }

// a += c * d over n digits; returns the carry digit.
BigDigit AddDigitMult(BigDigit* a, BigDigit c, const BigDigit* d, uint32_t n) {
  uint64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    carry += WideProduct(c, d[i]) + a[i];
    a[i] = BigDigit(carry);
    carry >>= BIG_DIGIT_BITS;
  }
  return BigDigit(carry);
}

// (high:low) / c for high < c, in two half-digit steps. Each step divides by
// one more than c's high half, so its estimate can only fall short, and the
// short-fall is corrected by subtracting c (shifted) again.
BigDigit EstimateQuotientDigit(BigDigit high, BigDigit low, BigDigit c) {
  // Worked example: high 1, low 0 and c 0x80000000 give a divisor of 0x8001. The high step yields
  // 0; the low step estimates 65536 / 32769 = 1, and one correction raises it to 2, which is 2^32
  // / 2^31.
  const BigDigit cHighPlusOne = (c >> kHalfDigitBits) + 1;
  const uint64_t shiftedC = uint64_t(c) << kHalfDigitBits;
  uint64_t remainder = uint64_t(high) << BIG_DIGIT_BITS | low;

  BigDigit quotientHigh = high / cHighPlusOne;
  remainder -= quotientHigh * shiftedC;
  while (remainder >= shiftedC) {
    remainder -= shiftedC;
    ++quotientHigh;
  }
  BigDigit quotientLow = BigDigit(remainder >> kHalfDigitBits) / cHighPlusOne;
  remainder -= WideProduct(quotientLow, c);
  while (remainder >= c) {
    remainder -= c;
    ++quotientLow;
  }
  return (quotientHigh << kHalfDigitBits) + quotientLow;
}

}  // namespace

// The bytes are big-endian, so reading starts at the end: 01 02 03 04 05 into two digits gives
// a[0] = 0x02030405 and a[1] = 1. Leading bytes that do not fit in n digits are ignored.
void BigDecode(BigDigit* a, uint32_t n, const uint8_t* bytes, uint32_t byteCount) {
  uint32_t i = 0;
  for (uint32_t j = byteCount; i < n && j > 0; ++i) {
    BigDigit digit = 0;
    for (uint32_t shift = 0; j > 0 && shift < BIG_DIGIT_BITS; shift += 8) digit |= BigDigit(bytes[--j]) << shift;
    a[i] = digit;
  }
  for (; i < n; ++i) a[i] = 0;
}

// The reverse of BigDecode: spare leading bytes become zero, and high digits that do not fit in
// byteCount are dropped.
void BigEncode(uint8_t* bytes, uint32_t byteCount, const BigDigit* a, uint32_t n) {
  uint32_t j = byteCount;
  for (uint32_t i = 0; i < n && j > 0; ++i) {
    for (uint32_t shift = 0; j > 0 && shift < BIG_DIGIT_BITS; shift += 8) bytes[--j] = uint8_t(a[i] >> shift);
  }
  while (j > 0) bytes[--j] = 0;
}

void BigAssign(BigDigit* a, const BigDigit* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) a[i] = b[i];
}

void BigAssignZero(BigDigit* a, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) a[i] = 0;
}

// Starts at the most significant digit, because the first difference found there decides the
// order.
int BigCmp(const BigDigit* a, const BigDigit* b, uint32_t n) {
  for (uint32_t i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

uint32_t BigDigits(const BigDigit* a, uint32_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// Zero is handled apart because __builtin_clz is undefined for it.
uint32_t BigDigitBits(BigDigit d) { return d == 0 ? 0 : BIG_DIGIT_BITS - uint32_t(__builtin_clz(d)); }

void BigDigitMult(BigDigit product[2], BigDigit b, BigDigit c) {
  const uint64_t wide = WideProduct(b, c);
  product[0] = BigDigit(wide);
  product[1] = BigDigit(wide >> BIG_DIGIT_BITS);
}

BigDigit BigSub(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t n) {
  BigDigit borrow = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const BigDigit bi = b[i];
    const BigDigit ci = c[i];
    const BigDigit difference = bi - ci - borrow;
    // With equal digits the borrow passes on: 5 - 5 - 1 wraps to 0xFFFFFFFF and borrows again.
    borrow = (bi < ci) | ((bi == ci) & borrow);
    a[i] = difference;
  }
  return borrow;
}

BigDigit BigSubDigitMult(BigDigit* a, const BigDigit* b, BigDigit c, const BigDigit* d, uint32_t n) {
  BigDigit borrow = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // At most 2^64 - 2^32, so the high half plus one more borrow still fits.
    const uint64_t subtrahend = WideProduct(c, d[i]) + borrow;
    const BigDigit low = BigDigit(subtrahend);
    // Read before a[i] is written, so a and b may be the same array, as in BigDiv.
    const BigDigit bi = b[i];
    a[i] = bi - low;
    borrow = BigDigit(subtrahend >> BIG_DIGIT_BITS) + (bi < low);
  }
  return borrow;
}

BigDigit BigShiftLeft(BigDigit* a, const BigDigit* b, uint32_t bits, uint32_t n) {
  // A shift of a whole digit or more is refused, and a is left unwritten.
  if (bits >= BIG_DIGIT_BITS) return 0;
  // Without this case back would be 32, and shifting a 32-bit digit by 32 is undefined.
  if (bits == 0) {
    BigAssign(a, b, n);
    return 0;
  }
  const uint32_t back = BIG_DIGIT_BITS - bits;
  BigDigit carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const BigDigit digit = b[i];
    a[i] = digit << bits | carry;
    carry = digit >> back;
  }
  return carry;
}

BigDigit BigShiftRight(BigDigit* a, const BigDigit* b, uint32_t bits, uint32_t n) {
  if (bits >= BIG_DIGIT_BITS) return 0;
  if (bits == 0) {
    BigAssign(a, b, n);
    return 0;
  }
  const uint32_t back = BIG_DIGIT_BITS - bits;
  BigDigit carry = 0;
  // Runs from the top down, since the bits shifted out of each digit enter the one below.
  for (uint32_t i = n; i-- > 0;) {
    const BigDigit digit = b[i];
    a[i] = digit >> bits | carry;
    carry = digit << back;
  }
  return carry;
}

void BigMult(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t n) {
  // The product is built apart from a, so a may overlap b or c; it needs room for 2 * n digits.
  BigDigit product[kProductDigits];
  BigAssignZero(product, 2 * n);
  const uint32_t bDigits = BigDigits(b, n);
  const uint32_t cDigits = BigDigits(c, n);
  // The carry can be assigned rather than added, because no earlier row has reached product[i +
  // cDigits].
  for (uint32_t i = 0; i < bDigits; ++i) product[i + cDigits] = AddDigitMult(product + i, b[i], c, cDigits);
  BigAssign(a, product, 2 * n);
}

void BigDiv(BigDigit* q, BigDigit* r, const BigDigit* c, uint32_t cDigits, const BigDigit* d,
            uint32_t dDigits) {
  const uint32_t ddDigits = BigDigits(d, dDigits);
  // A zero divisor returns with q and r untouched.
  if (ddDigits == 0) return;

  // Normalised so that the divisor's top bit is set: the quotient estimates
  // then fall short by a few units at most.
  const uint32_t shift = BIG_DIGIT_BITS - BigDigitBits(d[ddDigits - 1]);
  BigDigit work[kProductDigits + 1];
  BigDigit dd[MAX_BIG_DIGITS];
  work[cDigits] = BigShiftLeft(work, c, shift, cDigits);
  // A dividend shorter than the divisor is its own remainder, read below over
  // ddDigits digits.
  for (uint32_t i = cDigits + 1; i < ddDigits; ++i) work[i] = 0;
  BigShiftLeft(dd, d, shift, ddDigits);
  const BigDigit t = dd[ddDigits - 1];

  BigAssignZero(q, cDigits);
  // When the dividend has fewer digits than the divisor, i starts below zero: the loop is skipped
  // and the quotient stays zero.
  for (int i = int(cDigits) - int(ddDigits); i >= 0; --i) {
    BigDigit* window = work + i;
    // Dividing by t + 1 keeps the estimate from being too large, so the subtraction below cannot
    // go negative. At the largest t the sum would wrap to 0; division by 2^32 is then simply the
    // top digit.
    BigDigit estimate =
        t == kMaxDigit ? window[ddDigits] : EstimateQuotientDigit(window[ddDigits], window[ddDigits - 1], t + 1);
    window[ddDigits] -= BigSubDigitMult(window, window, estimate, dd, ddDigits);
    // Makes up for a low estimate; afterwards the window is smaller than the divisor, as the next,
    // lower digit requires.
    while (window[ddDigits] != 0 || BigCmp(window, dd, ddDigits) >= 0) {
      ++estimate;
      window[ddDigits] -= BigSub(window, window, dd, ddDigits);
    }
    q[i] = estimate;
  }

  BigAssignZero(r, dDigits);
  // Undoes the normalising shift, which scaled the remainder along with the divisor but left the
  // quotient unchanged.
  BigShiftRight(r, work, shift, ddDigits);
}

void BigMod(BigDigit* r, const BigDigit* b, uint32_t bDigits, const BigDigit* d, uint32_t dDigits) {
  BigDigit quotient[kProductDigits];
  BigDiv(quotient, r, b, bDigits, d, dDigits);
}

void BigModMult(BigDigit* a, const BigDigit* b, const BigDigit* c, const BigDigit* d, uint32_t n) {
  // A separate product lets a be the same array as b or c, which BigModExp relies on when it
  // squares t in place.
  BigDigit product[kProductDigits];
  BigMult(product, b, c, n);
  BigMod(a, product, 2 * n, d, n);
}

void BigModExp(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t cDigits, const BigDigit* d,
               uint32_t dDigits) {
  // powers[s - 1] = b^s mod d for every non-zero window value s.
  BigDigit powers[3][MAX_BIG_DIGITS];
  BigAssign(powers[0], b, dDigits);
  BigModMult(powers[1], b, b, d, dDigits);
  BigModMult(powers[2], powers[1], b, d, dDigits);

  BigDigit t[MAX_BIG_DIGITS];
  BigAssignZero(t, dDigits);
  // An exponent of zero has no digits, so the loop never runs and this 1 is the result.
  t[0] = 1;

  cDigits = BigDigits(c, cDigits);
  for (uint32_t i = cDigits; i-- > 0;) {
    BigDigit digit = c[i];
    uint32_t windows = BIG_DIGIT_BITS / kWindowBits;
    if (i == cDigits - 1) {
      // BigDigits made the top digit non-zero, so this ends. It skips leading zero windows: a top
      // digit of 13 (binary 1101) leaves 2 of 16.
      for (; (digit >> (BIG_DIGIT_BITS - kWindowBits)) == 0; digit <<= kWindowBits) --windows;
    }
    for (; windows > 0; --windows, digit <<= kWindowBits) {
      const BigDigit s = digit >> (BIG_DIGIT_BITS - kWindowBits);
      // Two squarings raise t to the fourth power, making room for two exponent bits. For 13 the
      // windows are 3 and 1: t becomes b^3, then b^12 * b = b^13.
      BigModMult(t, t, t, d, dDigits);
      BigModMult(t, t, t, d, dDigits);
      if (s != 0) BigModMult(t, t, powers[s - 1], d, dDigits);
    }
  }
  BigAssign(a, t, dDigits);
}

}  // namespace vzn
