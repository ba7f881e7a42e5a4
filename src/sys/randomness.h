#pragma once
#include <cstddef>
#include <cstdint>

namespace vzn {

// Bytes from the operating system's source of randomness (key generation,
// names in shared folders).
bool SystemRandomBytes(void* out, size_t count);
// A source of random bytes: SystemRandomBytes, or a fixed one in tests.
using RandomSource = bool (*)(void* out, size_t count);

}  // namespace vzn
