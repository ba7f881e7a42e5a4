/*
 * Checks multi-digit unsigned arithmetic: conversion to and from bytes, comparison, shifts,
 * products, division and modular powers. Numbers are vectors of 32-bit digits with the least
 * significant first, and Number lets the cases be written the other way round. The first tests use
 * worked values, often with outputs filled beforehand to show a write too many or too few. The
 * OpenSSL tests then run random numbers through the multiply, divide and power calls, using ToBn
 * and FromBn to cross over, and those two rely on BigEncode and BigDecode being right.
 */
#include "crypto/bignum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#if VZN_HAVE_ORACLES
#include <openssl/bn.h>
#endif

namespace vzn {
namespace {

using Digits = std::vector<BigDigit>;

// Numbers are written most significant digit first in the tests, as they read.
Digits Number(std::initializer_list<BigDigit> mostSignificantFirst) {
  // Storage is least significant digit first, so the list is copied backwards: Number({1, 0}) has
  // 0 in element 0 and 1 in element 1, and stands for 2^32.
  return Digits(std::rbegin(mostSignificantFirst), std::rend(mostSignificantFirst));
}

TEST(BigNumTest, DecodeTakesDigitsFromTheEndAndZeroFillsTheRest) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03};
  BigDigit a[2] = {0xDEADBEEF, 0xDEADBEEF};
  BigDecode(a, 2, bytes, sizeof bytes);
  EXPECT_EQ(a[0], 0x00010203u);
  EXPECT_EQ(a[1], 0u);

  uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  BigEncode(out, sizeof out, a, 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x02, 0x03}));
}

TEST(BigNumTest, DecodeAndEncodeDropWhatDoesNotFit) {
  const uint8_t bytes[] = {0x99, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  BigDigit a[3] = {1, 2, 0xCAFE};
  // Two digits take the last eight bytes, so the leading 0x99 is lost without an error. BigEncode
  // likewise keeps the lowest three bytes, 66 77 88, and must leave the fourth byte of out alone.
  BigDecode(a, 2, bytes, sizeof bytes);
  EXPECT_EQ(a[0], 0x55667788u);
  EXPECT_EQ(a[1], 0x11223344u);
  EXPECT_EQ(a[2], 0xCAFEu) << "wrote beyond n digits";

  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  BigEncode(out, 3, a, 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x66, 0x77, 0x88, 0xEE}));

  BigDecode(a, 2, bytes, 0);
  EXPECT_EQ(a[0], 0u);
  EXPECT_EQ(a[1], 0u);
}

TEST(BigNumTest, CompareDigitsAndBitLengths) {
  const Digits small = Number({0, 0xFFFFFFFF});
  const Digits large = Number({1, 0});
  EXPECT_EQ(BigCmp(small.data(), large.data(), 2), -1);
  EXPECT_EQ(BigCmp(large.data(), small.data(), 2), 1);
  EXPECT_EQ(BigCmp(large.data(), large.data(), 2), 0);
  EXPECT_EQ(BigCmp(small.data(), large.data(), 1), 1) << "only the low digit counts";

  EXPECT_EQ(BigDigits(Number({0, 0, 0}).data(), 3), 0u);
  EXPECT_EQ(BigDigits(Number({0, 7, 0}).data(), 3), 2u);
  EXPECT_EQ(BigDigits(Number({1, 0, 0}).data(), 3), 3u);

  const struct {
    BigDigit digit;
    uint32_t bits;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {0xFFFF, 16}, {0x10000, 17}, {0x7FFFFFFF, 31}, {0x80000000, 32}};
  for (const auto& c : cases) EXPECT_EQ(BigDigitBits(c.digit), c.bits) << std::hex << c.digit;
}

TEST(BigNumTest, DigitProductAndSubtractionsCarryTheirBorrows) {
  const struct {
    BigDigit b, c, high, low;
  } products[] = {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 1},
                  {0x10000, 0x10000, 1, 0},
                  {0xFFFF, 0x10001, 0, 0xFFFFFFFF},
                  {0x12345678, 0, 0, 0}};
  for (const auto& p : products) {
    BigDigit product[2];
    BigDigitMult(product, p.b, p.c);
    EXPECT_EQ(product[1], p.high) << std::hex << p.b << " * " << p.c;
    EXPECT_EQ(product[0], p.low) << std::hex << p.b << " * " << p.c;
  }

  Digits a = Number({0, 0});
  // Output and first operand are the same array, so the call has to work in place. 0 - 1 wraps to
  // all ones and returns a borrow of 1.
  EXPECT_EQ(BigSub(a.data(), a.data(), Number({0, 1}).data(), 2), 1u);
  EXPECT_EQ(a, Number({0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(BigSub(a.data(), a.data(), a.data(), 2), 0u);
  EXPECT_EQ(a, Number({0, 0}));
  // A borrow that arrives at a digit equal to the subtrahend must travel on.
  Digits wide(3);
  // Digit by digit: 0 - 1 gives 0xFFFFFFFF and borrows, 7 - 7 - 1 does the same again, and 5 - 0 -
  // 1 leaves 4 with no borrow out.
  EXPECT_EQ(BigSub(wide.data(), Number({5, 7, 0}).data(), Number({0, 7, 1}).data(), 3), 0u);
  EXPECT_EQ(wide, Number({4, 0xFFFFFFFF, 0xFFFFFFFF}));

  // 0 - (2^32 - 1) * (2^64 - 1): the largest borrow digit there is.
  Digits b = Number({0, 0});
  // The product is 2^96 - 2^64 - 2^32 + 1. What stays in two digits is 2^32 - 1, and the rest of
  // the debt, (2^32 - 1) * 2^64, comes back as the borrow digit.
  EXPECT_EQ(BigSubDigitMult(b.data(), b.data(), 0xFFFFFFFF, Number({0xFFFFFFFF, 0xFFFFFFFF}).data(), 2), 0xFFFFFFFFu);
  EXPECT_EQ(b, Number({0, 0xFFFFFFFF}));
  EXPECT_EQ(BigSubDigitMult(b.data(), Number({9, 10}).data(), 3, Number({3, 3}).data(), 2), 0u);
  EXPECT_EQ(b, Number({0, 1}));
}

TEST(BigNumTest, ShiftsReturnTheBitsThatLeave) {
  const Digits b = Number({0x80000000, 0xF0000001});
  Digits a(2);
  // Shifting left by 4 pushes the top bits 1000 out, and they come back as 0x8 at the low end of
  // the returned digit. A right shift returns the lost bits at the high end: the last 0001 comes
  // back as 0x10000000.
  EXPECT_EQ(BigShiftLeft(a.data(), b.data(), 4, 2), 0x8u);
  EXPECT_EQ(a, Number({0x0000000F, 0x00000010}));
  EXPECT_EQ(BigShiftRight(a.data(), b.data(), 4, 2), 0x10000000u);
  EXPECT_EQ(a, Number({0x08000000, 0x0F000000}));
  EXPECT_EQ(BigShiftLeft(a.data(), b.data(), 31, 2), 0x40000000u);
  EXPECT_EQ(a, Number({0x78000000, 0x80000000}));

  // Moving bits between digits by 32 - 0 places would be undefined in C++, so a shift of zero is a
  // case of its own: a plain copy with nothing leaving.
  EXPECT_EQ(BigShiftLeft(a.data(), b.data(), 0, 2), 0u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(BigShiftRight(a.data(), b.data(), 0, 2), 0u);
  EXPECT_EQ(a, b);

  Digits untouched = Number({1, 2});
  // A shift of 32 or more is not carried out; the output keeps its old digits and the return value
  // is 0.
  EXPECT_EQ(BigShiftLeft(untouched.data(), b.data(), 32, 2), 0u);
  EXPECT_EQ(BigShiftRight(untouched.data(), b.data(), 33, 2), 0u);
  EXPECT_EQ(untouched, Number({1, 2}));
}

TEST(BigNumTest, MultiplyFillsTwiceTheLength) {
  Digits product(4, 0xEEEEEEEE);
  BigMult(product.data(), Number({0xFFFFFFFF, 0xFFFFFFFF}).data(), Number({0xFFFFFFFF, 0xFFFFFFFF}).data(), 2);
  EXPECT_EQ(product, Number({0xFFFFFFFF, 0xFFFFFFFE, 0, 1}));  // (2^64 - 1)^2
  // The earlier product is still in the buffer, so a zero operand has to clear all four digits and
  // not return early.
  BigMult(product.data(), Number({0, 0}).data(), Number({5, 6}).data(), 2);
  EXPECT_EQ(product, Number({0, 0, 0, 0}));
}

// c = quotient * d gives back (quotient, 0); c - 1 gives (quotient - 1, d - 1).
void ExpectExactDivision(const Digits& quotient, const Digits& d) {
  const uint32_t n = uint32_t(d.size());
  Digits c(2 * n), q(2 * n), r(n);
  BigMult(c.data(), quotient.data(), d.data(), n);
  BigDiv(q.data(), r.data(), c.data(), 2 * n, d.data(), n);
  // BigDiv writes as many quotient digits as the dividend has, so the n-digit quotient is widened
  // to 2n. The added zeros land at the most significant end because of the digit order.
  Digits expectedQuotient = quotient;
  expectedQuotient.resize(2 * n);
  EXPECT_EQ(q, expectedQuotient);
  EXPECT_EQ(r, Digits(n, 0));

  Digits one(2 * n, 0);
  one[0] = 1;
  // One less than quotient * d is (quotient - 1) * d + (d - 1), which has the largest possible
  // remainder: with 5 and 3, 15 gives (5, 0) and 14 gives (4, 2). The quotient passed in must not
  // be zero, or taking one off would wrap.
  BigSub(c.data(), c.data(), one.data(), 2 * n);
  BigSub(expectedQuotient.data(), expectedQuotient.data(), one.data(), 2 * n);
  Digits expectedRemainder(n);
  BigSub(expectedRemainder.data(), d.data(), one.data(), n);
  BigDiv(q.data(), r.data(), c.data(), 2 * n, d.data(), n);
  EXPECT_EQ(q, expectedQuotient);
  EXPECT_EQ(r, expectedRemainder);
}

TEST(BigNumTest, DivisionWithAnAllOnesTopDigitAfterNormalising) {
  // Already normalised, and one shift away from it.
  ExpectExactDivision(Number({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), Number({0xFFFFFFFF, 0x12345678, 0x9ABCDEF0}));
  ExpectExactDivision(Number({0x00000001, 0x00000000, 0x00000003}), Number({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Shifted left by one, this divisor is 0xFFFFFFFF 0x00000000 0x00000002, which has the all-ones
  // top digit the test is after.
  ExpectExactDivision(Number({0xDEADBEEF, 0x00000000, 0xFFFFFFFF}), Number({0x7FFFFFFF, 0x80000000, 0x00000001}));
  // A single-digit divisor and one whose top half is all ones.
  ExpectExactDivision(Number({0x89ABCDEF}), Number({0x00000003}));
  ExpectExactDivision(Number({0xFFFFFFFF, 0x00000001}), Number({0xFFFF0001, 0xFFFFFFFF}));
}

TEST(BigNumTest, DivisionEdges) {
  Digits q = Number({7, 7}), r = Number({9});
  BigDiv(q.data(), r.data(), Number({1, 2}).data(), 2, Number({0}).data(), 1);
  EXPECT_EQ(q, Number({7, 7})) << "a zero divisor leaves the outputs untouched";
  EXPECT_EQ(r, Number({9}));

  // A dividend with fewer digits than the divisor is its own remainder.
  Digits shortQuotient = Number({7}), remainder(3, 0xEEEEEEEE);
  BigDiv(shortQuotient.data(), remainder.data(), Number({0x12345678}).data(), 1, Number({1, 0, 0}).data(), 3);
  EXPECT_EQ(shortQuotient, Number({0}));
  EXPECT_EQ(remainder, Number({0, 0, 0x12345678}));

  // Leading zero digits of the divisor are not significant; r keeps all dDigits.
  Digits wideRemainder(3, 0xEEEEEEEE), quotient(2);
  BigDiv(quotient.data(), wideRemainder.data(), Number({0, 100}).data(), 2, Number({0, 0, 7}).data(), 3);
  EXPECT_EQ(quotient, Number({0, 14}));
  EXPECT_EQ(wideRemainder, Number({0, 0, 2}));

  Digits mod(1);
  BigMod(mod.data(), Number({1, 0}).data(), 2, Number({10}).data(), 1);
  EXPECT_EQ(mod, Number({6})) << "2^32 mod 10";
}

TEST(BigNumTest, ModularExponentiation) {
  const Digits d = Number({497});
  Digits a(1);
  BigModExp(a.data(), Number({4}).data(), Number({13}).data(), 1, d.data(), 1);
  EXPECT_EQ(a, Number({445}));

  // An exponent of zero (of any stated length) gives 1; one gives b mod d.
  const Digits big = Number({0x00000001, 0x00000005});
  const Digits modulus = Number({0x00000001, 0x00000000});
  Digits result(2, 0xEEEEEEEE);
  BigModExp(result.data(), big.data(), Number({0, 0}).data(), 2, modulus.data(), 2);
  EXPECT_EQ(result, Number({0, 1}));
  BigModExp(result.data(), big.data(), Number({0}).data(), 0, modulus.data(), 2);
  EXPECT_EQ(result, Number({0, 1}));
  // The base is 2^32 + 5 and the modulus 2^32, so even the first power needs a reduction, which
  // leaves 5.
  BigModExp(result.data(), big.data(), Number({0, 1}).data(), 2, modulus.data(), 2);
  EXPECT_EQ(result, Number({0, 5}));

  // Fermat: a^(p-1) = 1 for the prime 2^61 - 1, with an exponent of 61 bits.
  const Digits prime = Number({0x1FFFFFFF, 0xFFFFFFFF});
  BigModExp(result.data(), Number({0x12345, 0x6789ABCD}).data(), Number({0x1FFFFFFF, 0xFFFFFFFE}).data(), 2,
            prime.data(), 2);
  EXPECT_EQ(result, Number({0, 1}));
}

#if VZN_HAVE_ORACLES

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn ToBn(const Digits& a) {
  // The extra byte only puts a zero in front, which does not change a big-endian value. The null
  // argument below makes BN_bin2bn allocate the number, which Bn then frees.
  std::vector<uint8_t> bytes(a.size() * 4 + 1);
  BigEncode(bytes.data(), uint32_t(bytes.size()), a.data(), uint32_t(a.size()));
  return Bn(BN_bin2bn(bytes.data(), int(bytes.size()), nullptr));
}

Digits FromBn(const BIGNUM* bn, uint32_t n) {
  std::vector<uint8_t> bytes(n * 4);
  // The output is padded to the full n * 4 bytes that BigDecode is given; a value that is too
  // large returns a negative number and fails the test instead of being cut.
  EXPECT_GE(BN_bn2binpad(bn, bytes.data(), int(bytes.size())), 0) << "does not fit " << n << " digits";
  Digits a(n);
  BigDecode(a.data(), n, bytes.data(), uint32_t(bytes.size()));
  return a;
}

// Random digits, with runs of all-zero and all-one digits and lone top bits,
// which is where carries, borrows and quotient corrections happen.
class RandomNumbers {
 public:
  Digits Next(uint32_t n) {
    Digits a(n);
    for (BigDigit& digit : a) {
      // Three of the five outcomes are the special digits, and the default takes 3 and 4, so about
      // two digits in five are fully random.
      switch (engine_() % 5) {
        case 0: digit = 0; break;
        case 1: digit = 0xFFFFFFFF; break;
        case 2: digit = 0x80000000; break;
        default: digit = BigDigit(engine_()); break;
      }
    }
    return a;
  }
  uint32_t Length(uint32_t low, uint32_t high) { return low + uint32_t(engine_() % (high - low + 1)); }

 private:
  // The fixed seed makes every run repeat the same numbers, so a failing round can be reproduced.
  std::mt19937 engine_{20240601};
};

TEST(BigNumOracleTest, MultiplyMatchesOpenSsl) {
  RandomNumbers random;
  const Bn product(BN_new());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  for (int round = 0; round < 300; ++round) {
    const uint32_t n = random.Length(1, MAX_BIG_DIGITS);
    const Digits b = random.Next(n), c = random.Next(n);
    Digits ours(2 * n);
    BigMult(ours.data(), b.data(), c.data(), n);
    // The temporary numbers from ToBn live until the end of the full expression, so the raw
    // pointers stay valid during the call.
    ASSERT_TRUE(BN_mul(product.get(), ToBn(b).get(), ToBn(c).get(), ctx.get()));
    ASSERT_EQ(ours, FromBn(product.get(), 2 * n)) << "n = " << n;
  }
}

TEST(BigNumOracleTest, DivideMatchesOpenSsl) {
  RandomNumbers random;
  const Bn quotient(BN_new()), remainder(BN_new());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  for (int round = 0; round < 2000; ++round) {
    const uint32_t cDigits = random.Length(1, 2 * MAX_BIG_DIGITS);
    const uint32_t dDigits = random.Length(1, MAX_BIG_DIGITS);
    const Digits c = random.Next(cDigits), d = random.Next(dDigits);
    // Random digits can all be zero; OpenSSL treats that divisor as an error, while BigDiv leaves
    // its outputs alone, so there is nothing to compare.
    if (BigDigits(d.data(), dDigits) == 0) continue;
    Digits q(cDigits), r(dDigits);
    BigDiv(q.data(), r.data(), c.data(), cDigits, d.data(), dDigits);
    ASSERT_TRUE(BN_div(quotient.get(), remainder.get(), ToBn(c).get(), ToBn(d).get(), ctx.get()));
    ASSERT_EQ(q, FromBn(quotient.get(), cDigits)) << cDigits << " / " << dDigits << " digits";
    ASSERT_EQ(r, FromBn(remainder.get(), dDigits)) << cDigits << " / " << dDigits << " digits";
  }
}

TEST(BigNumOracleTest, ModularExponentiationMatchesOpenSsl) {
  RandomNumbers random;
  const Bn power(BN_new());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  for (int round = 0; round < 40; ++round) {
    // Full-size moduli for half the rounds: the size of the RSA step.
    const uint32_t dDigits = round % 2 ? MAX_BIG_DIGITS - 1 : random.Length(1, MAX_BIG_DIGITS);
    const uint32_t cDigits = random.Length(1, dDigits);
    const Digits b = random.Next(dDigits), c = random.Next(cDigits);
    Digits d = random.Next(dDigits);
    // Sets a bit in the top digit, so the modulus is not zero and really has dDigits digits.
    d[dDigits - 1] |= 1;
    if (dDigits == 1 && d[0] == 1) continue;  // 1 mod 1: the zero exponent gives 1 by definition
    Digits ours(dDigits);
    BigModExp(ours.data(), b.data(), c.data(), cDigits, d.data(), dDigits);
    ASSERT_TRUE(BN_mod_exp(power.get(), ToBn(b).get(), ToBn(c).get(), ToBn(d).get(), ctx.get()));
    ASSERT_EQ(ours, FromBn(power.get(), dDigits)) << "round " << round;
  }
}

#endif  // VZN_HAVE_ORACLES

}  // namespace
}  // namespace vzn
