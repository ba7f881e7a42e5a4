#include "sys/wide_division.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vzn {
namespace {

// Operands at the edges of the long division: the top bit of dividend and
// divisor (where the shifted remainder overflows), quotients of 0 and 1,
// divisors above 32 bits, and the constants that the callers use.
TEST(WideDivisionTest, UnsignedMatchesTheOperator) {
  const uint64_t values[] = {0,
                             1,
                             2,
                             3,
                             7,
                             100,
                             86400,
                             10000000,
                             0xFFFFFFFFu,
                             0x100000000u,
                             0x123456789ABCDEFull,
                             0x7FFFFFFFFFFFFFFFull,
                             0x8000000000000000ull,
                             0x8000000000000001ull,
                             0xFFFFFFFFFFFFFFFEull,
                             0xFFFFFFFFFFFFFFFFull};
  for (const uint64_t dividend : values) {
    for (const uint64_t divisor : values) {
      if (divisor == 0) continue;
      EXPECT_EQ(DivideUnsigned64(dividend, divisor), dividend / divisor) << dividend << " / " << divisor;
    }
  }
}

TEST(WideDivisionTest, SignedRoundsTowardZeroAsTheOperator) {
  const int64_t values[] = {0,       1,          -1,          2,         -3,        7,
                            -7,      100,        -100,        0x7FFFFFFF, -0x80000000LL,
                            0x123456789ABCDEFLL, -0x123456789ABCDEFLL, INT64_MAX, INT64_MIN + 1, INT64_MIN};
  for (const int64_t dividend : values) {
    for (const int64_t divisor : values) {
      if (divisor == 0 || (dividend == INT64_MIN && divisor == -1)) continue;
      EXPECT_EQ(DivideSigned64(dividend, divisor), dividend / divisor) << dividend << " / " << divisor;
    }
  }
}

}  // namespace
}  // namespace vzn
