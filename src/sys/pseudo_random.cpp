/*
 * Wraps the C library's generator, so the same seed repeats the same sequence.
 */
#include <cstdlib>

#include "sys/randomness.h"

namespace vzn {

void SeedPseudoRandom(uint32_t seed) { std::srand(seed); }

int NextPseudoRandom() { return std::rand(); }

}  // namespace vzn
