#include "sys/wide_division.h"

namespace vzn {

// Long division in base 2: the dividend's bits move one by one into the
// remainder, and the quotient's bits take their place.
uint64_t DivideUnsigned64(uint64_t dividend, uint64_t divisor) {
  uint64_t remainder = 0;
  for (int bit = 0; bit < 64; ++bit) {
    // A remainder that overflows the shift is above any divisor.
    const bool overflow = remainder >> 63 != 0;
    remainder = remainder << 1 | dividend >> 63;
    dividend <<= 1;
    if (overflow || remainder >= divisor) {
      remainder -= divisor;
      dividend |= 1;
    }
  }
  return dividend;
}

int64_t DivideSigned64(int64_t dividend, int64_t divisor) {
  const uint64_t dividendSize = dividend < 0 ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
  const uint64_t divisorSize = divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
  const uint64_t quotient = DivideUnsigned64(dividendSize, divisorSize);
  return (dividend < 0) != (divisor < 0) ? static_cast<int64_t>(0 - quotient) : static_cast<int64_t>(quotient);
}

}  // namespace vzn
