#pragma once
#include <cstdint>

namespace vzn {

// The AES S-box, its inverse and the key expansion's round constants (powers
// of x modulo 0x11B, as the low byte of a column word).
struct AesTables {
  uint8_t sbox[256];
  uint8_t inverseSbox[256];
  uint32_t roundConstants[10];
};

// Built from GF(2^8) arithmetic on first use and kept for the process, so
// the program carries no table data.
const AesTables& GetAesTables();

}  // namespace vzn
