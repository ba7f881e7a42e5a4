#pragma once
// Fixed-size unsigned integers for the RSA public-key step: arrays of 32-bit
// digits, least significant first, with every length (in digits) passed by the
// caller. Nothing is allocated; the work arrays inside hold MAX_BIG_DIGITS
// digits, or twice that for products, which bounds the lengths callers may pass:
// n, dDigits <= MAX_BIG_DIGITS and bDigits, cDigits <= 2 * MAX_BIG_DIGITS.
// Outputs may be the same array as inputs of the same length.
#include <cstdint>

namespace vzn {

using BigDigit = uint32_t;

constexpr uint32_t MAX_BIG_DIGITS = 33;  // a 1,024-bit modulus and one digit to spare
constexpr uint32_t BIG_DIGIT_BITS = 32;

// a (n digits) = the big-endian byte string; bytes beyond n digits are dropped.
void BigDecode(BigDigit* a, uint32_t n, const uint8_t* bytes, uint32_t byteCount);
// Exactly byteCount big-endian bytes of a; digits that do not fit are dropped.
void BigEncode(uint8_t* bytes, uint32_t byteCount, const BigDigit* a, uint32_t n);

void BigAssign(BigDigit* a, const BigDigit* b, uint32_t n);
void BigAssignZero(BigDigit* a, uint32_t n);
// 1, 0 or -1 as a is greater than, equal to or less than b.
int BigCmp(const BigDigit* a, const BigDigit* b, uint32_t n);
// Index of the highest non-zero digit plus one; 0 for zero.
uint32_t BigDigits(const BigDigit* a, uint32_t n);
uint32_t BigDigitBits(BigDigit d);

// product[1]:product[0] = b * c.
void BigDigitMult(BigDigit product[2], BigDigit b, BigDigit c);
// a = b - c; returns the borrow (0 or 1).
BigDigit BigSub(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t n);
// a = b - c * d for one digit c; returns the borrow digit.
BigDigit BigSubDigitMult(BigDigit* a, const BigDigit* b, BigDigit c, const BigDigit* d, uint32_t n);
// a = b shifted by bits (0 to 31); returns the bits shifted out as the digit that
// would continue the number beyond its end (low bits for a left shift, high bits
// for a right shift). Larger shifts do nothing and return 0.
BigDigit BigShiftLeft(BigDigit* a, const BigDigit* b, uint32_t bits, uint32_t n);
BigDigit BigShiftRight(BigDigit* a, const BigDigit* b, uint32_t bits, uint32_t n);

// a (2n digits) = b * c.
void BigMult(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t n);
// q (cDigits) = c div d, r (dDigits) = c mod d. A zero d leaves q and r untouched.
void BigDiv(BigDigit* q, BigDigit* r, const BigDigit* c, uint32_t cDigits, const BigDigit* d,
            uint32_t dDigits);
// r (dDigits) = b mod d.
void BigMod(BigDigit* r, const BigDigit* b, uint32_t bDigits, const BigDigit* d, uint32_t dDigits);
// a = b * c mod d, all n digits.
void BigModMult(BigDigit* a, const BigDigit* b, const BigDigit* c, const BigDigit* d, uint32_t n);
// a = b^c mod d; a and b have dDigits digits. An exponent of zero gives 1.
void BigModExp(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t cDigits, const BigDigit* d,
               uint32_t dDigits);

}  // namespace vzn
