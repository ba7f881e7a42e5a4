#pragma once
// The portable SHA-256 compression behind Sha256Update: the reference that
// the tests hold the CPU-specific path against.
#include <cstdint>

namespace vzn {

// Compresses `count` consecutive 64-byte blocks into `state`.
void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, uint32_t count);

}  // namespace vzn
