#pragma once
#include <cstddef>
#include <cstdint>

namespace vzn {

// The C run-time's pseudo-random generator (used for temporary names).
void SeedPseudoRandom(uint32_t seed);
int NextPseudoRandom();
// Bytes from the operating system's source of randomness (key generation).
bool SystemRandomBytes(void* out, size_t count);

}  // namespace vzn
