#pragma once
// Data spread over several RSA blocks: each block is opened on its own and
// what they yield is joined.
#include <cstdint>

#include "crypto/rsa.h"

namespace vzn {

// Any failing block: an RSA step failed.
constexpr int RSA_CHUNKS_FAILED = 9034;

// RsaPublicDecrypt on consecutive pieces of up to 128 bytes of the input (the
// last may be shorter); output needs room for 117 bytes per piece. Returns 0,
// or RSA_CHUNKS_FAILED with outputLength 0.
int RsaDecryptChunks(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t& outputLength,
                     const RsaPublicKey& key);

}  // namespace vzn
