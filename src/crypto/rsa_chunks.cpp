/*
 * Cuts the input into pieces of up to 128 bytes, opens each with RsaPublicDecrypt and packs the
 * results end to end in output, stopping at the first failure.
 */
#include "crypto/rsa_chunks.h"

namespace vzn {

int RsaDecryptChunks(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t& outputLength,
                     const RsaPublicKey& key) {
  uint32_t total = 0;
  for (uint32_t offset = 0; offset < inputLength; offset += RSA_MAX_MODULUS_LENGTH) {
    const uint32_t remaining = inputLength - offset;
    const uint32_t piece = remaining < RSA_MAX_MODULUS_LENGTH ? remaining : RSA_MAX_MODULUS_LENGTH;
    uint32_t yielded = 0;
    if (RsaPublicDecrypt(output + total, yielded, input + offset, piece, key) != 0) {
      // Bytes from earlier pieces stay in output; only the length is reset.
      outputLength = 0;
      return RESULT_SIGNATURE_UNCHECKABLE;
    }
    total += yielded;
  }
  outputLength = total;
  return 0;
}

}  // namespace vzn
