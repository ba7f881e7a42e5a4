#include "crypto/rsa.h"

#include <cstring>

#include "crypto/wipe.h"

namespace vzn {
namespace {

uint32_t ModulusBits(const RsaPublicKey& key) { return key.bits[0] | uint32_t(key.bits[1]) << 8; }

// The block holds modulusLength bytes: 00 01, a run of FF, 00, the data.
int RemoveBlockTypeOnePadding(uint8_t* output, uint32_t& outputLength, const uint8_t* block,
                              uint32_t modulusLength) {
  // Shorter blocks cannot hold the eight FF bytes; checked first so that
  // nothing below reads past the block.
  if (modulusLength < RSA_MIN_PADDING_LENGTH) return RsaDataError;
  if (block[0] != 0 || block[1] != RSA_BLOCK_TYPE_ONE) return RsaDataError;
  uint32_t separator = 2;
  while (separator < modulusLength - 1 && block[separator] == RSA_PADDING_BYTE) ++separator;
  if (block[separator] != 0) return RsaDataError;
  const uint32_t dataLength = modulusLength - (separator + 1);
  if (dataLength + RSA_MIN_PADDING_LENGTH > modulusLength) return RsaDataError;
  std::memcpy(output, block + separator + 1, dataLength);
  outputLength = dataLength;
  return 0;
}

}  // namespace

uint32_t RsaModulusLength(const RsaPublicKey& key) { return (ModulusBits(key) + 7) / 8; }

// The key and the input come from the archive (certificate and signature
// blocks): both lengths are checked before any buffer is filled.
int RsaPublicBlock(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                   const RsaPublicKey& key) {
  outputLength = 0;
  const uint32_t bits = ModulusBits(key);
  if (bits == 0 || bits > RSA_MAX_MODULUS_BITS || inputLength > RSA_MAX_MODULUS_LENGTH) return RsaLengthError;

  BigDigit m[MAX_BIG_DIGITS], n[MAX_BIG_DIGITS], e[MAX_BIG_DIGITS], c[MAX_BIG_DIGITS];
  BigDecode(m, MAX_BIG_DIGITS, input, inputLength);
  BigDecode(n, MAX_BIG_DIGITS, key.modulus, sizeof key.modulus);
  BigDecode(e, MAX_BIG_DIGITS, key.exponent, sizeof key.exponent);
  const uint32_t nDigits = BigDigits(n, MAX_BIG_DIGITS);
  const uint32_t eDigits = BigDigits(e, MAX_BIG_DIGITS);

  // Compared over the full width: an input with more digits than the modulus
  // must not pass on its low digits alone.
  int result = RsaDataError;
  if (BigCmp(m, n, MAX_BIG_DIGITS) < 0) {
    BigModExp(c, m, e, eDigits, n, nDigits);
    outputLength = RsaModulusLength(key);
    BigEncode(output, outputLength, c, nDigits);
    result = 0;
  }
  WipeBytes(c, sizeof c);
  WipeBytes(m, sizeof m);
  return result;
}

// The input and the key come from the archive; see RsaPublicBlock.
int RsaPublicDecrypt(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                     const RsaPublicKey& key) {
  outputLength = 0;
  const uint32_t modulusLength = RsaModulusLength(key);
  if (inputLength > modulusLength) return RsaLengthError;

  uint8_t block[RSA_MAX_MODULUS_LENGTH];
  uint32_t blockLength = 0;
  int result = RsaPublicBlock(block, blockLength, input, inputLength, key);
  if (result == 0) result = RemoveBlockTypeOnePadding(output, outputLength, block, modulusLength);
  WipeBytes(block, sizeof block);
  return result;
}

}  // namespace vzn
