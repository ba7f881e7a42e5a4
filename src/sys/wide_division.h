#pragma once
// Quotients of 64-bit numbers without the compiler's division helpers: on
// 32-bit targets those come from the run-time library, larger than all of
// their callers together. The callers divide once per entry or per buffer,
// so a bit at a time is fast enough. The divisor must not be zero.
#include <cstdint>

namespace vzn {

uint64_t DivideUnsigned64(uint64_t dividend, uint64_t divisor);

// Rounds toward zero, as the / operator does.
int64_t DivideSigned64(int64_t dividend, int64_t divisor);

}  // namespace vzn
