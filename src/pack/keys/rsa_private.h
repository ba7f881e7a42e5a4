#pragma once
// The signing side of RSA: key generation and the private-key operation with
// block-type-1 padding, whose blocks RsaPublicDecrypt takes apart again.
#include <cstdint>

#include "crypto/rsa.h"

namespace vzn {

constexpr uint32_t RSA_PRIME_LENGTH = RSA_MAX_MODULUS_LENGTH / 2;

// Numbers are big-endian and right-aligned, as in RsaPublicKey. The primes are
// kept with the values that let the private operation work modulo each prime:
// dp = d mod (p - 1), dq = d mod (q - 1), qInv = q^-1 mod p.
struct RsaPrivateKey {
  uint32_t bits;
  uint8_t modulus[RSA_MAX_MODULUS_LENGTH];
  uint8_t publicExponent[RSA_MAX_MODULUS_LENGTH];
  uint8_t privateExponent[RSA_MAX_MODULUS_LENGTH];
  uint8_t p[RSA_PRIME_LENGTH];
  uint8_t q[RSA_PRIME_LENGTH];
  uint8_t dp[RSA_PRIME_LENGTH];
  uint8_t dq[RSA_PRIME_LENGTH];
  uint8_t qInv[RSA_PRIME_LENGTH];

  ~RsaPrivateKey();
};

constexpr uint32_t RSA_DEFAULT_PUBLIC_EXPONENT = 65537;

// A new key of bits (even, 128 to 1,024) made of two primes of bits / 2 bits
// whose top two bits are set, so that the modulus has exactly bits bits. The
// randomness comes from the operating system. publicExponent must be odd and at
// least 3. False for other arguments or when no randomness is available.
bool RsaGenerateKey(uint32_t bits, uint32_t publicExponent, RsaPrivateKey& key);

// output (the modulus length) = the padded input raised to the private exponent.
// The input holds at most the modulus length minus 11 bytes, else
// RsaLengthError; outputLength is 0 after a failure.
int RsaPrivateEncrypt(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                      const RsaPrivateKey& key);

RsaPublicKey RsaPublicKeyRecord(const RsaPrivateKey& key);

}  // namespace vzn
