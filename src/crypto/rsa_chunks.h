#pragma once
// Data spread over several RSA blocks: each block is opened on its own and
// what they yield is joined.
#include <cstdint>

#include "crypto/rsa.h"
#include "sys/result_code.h"

namespace vzn {

// RsaPublicDecrypt on consecutive pieces of up to 128 bytes of the input (the
// last may be shorter); output needs room for 117 bytes per piece. Returns 0,
// or RESULT_SIGNATURE_UNCHECKABLE with outputLength 0.
int RsaDecryptChunks(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t& outputLength,
                     const RsaPublicKey& key);

}  // namespace vzn
