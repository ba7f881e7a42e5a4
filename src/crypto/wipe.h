#pragma once
#include <cstddef>

namespace vzn {

// Zero-fills key material in a way the optimiser cannot drop, even when the
// buffer is never read again.
void WipeBytes(void* bytes, size_t count);

}  // namespace vzn
