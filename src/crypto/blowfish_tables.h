#pragma once
#include <cstdint>

namespace vzn {

// The starting subkeys and S-boxes of every Blowfish key schedule.
extern const uint32_t BLOWFISH_INITIAL_P[18];
extern const uint32_t BLOWFISH_INITIAL_S[4][256];

}  // namespace vzn
