#pragma once
// The RSA public-key step of the signature check: the raw operation on one
// block and the removal of block-type-1 padding.
#include <cstdint>

#include "crypto/bignum.h"

namespace vzn {

constexpr uint32_t RSA_MAX_MODULUS_BITS = 1024;
constexpr uint32_t RSA_MAX_MODULUS_LENGTH = RSA_MAX_MODULUS_BITS / 8;
// Padding of a private-key block: 00, the block type, at least eight padding
// bytes, the 00 separator, then the data.
constexpr uint8_t RSA_BLOCK_TYPE_ONE = 0x01;
constexpr uint8_t RSA_PADDING_BYTE = 0xFF;
constexpr uint32_t RSA_MIN_PADDING_LENGTH = 11;

constexpr int RsaDataError = 1025;
constexpr int RsaLengthError = 1030;

// Stored as bytes because it is stored data: bits is 16-bit little-endian, the
// numbers are big-endian and right-aligned.
struct RsaPublicKey {
  uint8_t bits[2];
  uint8_t modulus[RSA_MAX_MODULUS_LENGTH];
  uint8_t exponent[RSA_MAX_MODULUS_LENGTH];
};
static_assert(sizeof(RsaPublicKey) == 258, "the public-key record is 258 bytes");
static_assert(RSA_MAX_MODULUS_LENGTH <= MAX_BIG_DIGITS * sizeof(BigDigit), "a modulus fits one big number");

// Bytes of the key's modulus, (bits + 7) / 8: the length of a block.
uint32_t RsaModulusLength(const RsaPublicKey& key);

// output (the modulus length, at most 128 bytes) = input^exponent mod modulus.
// A key of 0 or more than 1,024 bits, or an input of more than 128 bytes, gives
// RsaLengthError; an input not below the modulus RsaDataError. outputLength is
// 0 after a failure.
int RsaPublicBlock(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                   const RsaPublicKey& key);
// The public-key step followed by the removal of block-type-1 padding; output
// receives at most the modulus length minus 11 bytes.
int RsaPublicDecrypt(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                     const RsaPublicKey& key);

}  // namespace vzn
