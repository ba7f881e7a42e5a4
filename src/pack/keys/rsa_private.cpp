#include "pack/keys/rsa_private.h"

#include <algorithm>
#include <cstring>

#include "crypto/bignum.h"
#include "crypto/wipe.h"

namespace vzn {
namespace {

constexpr uint32_t kPrimeDigits = RSA_PRIME_LENGTH / sizeof(BigDigit);
constexpr uint32_t kModulusDigits = 2 * kPrimeDigits;

static_assert(kModulusDigits <= MAX_BIG_DIGITS, "a modulus fits one big number");

// a = b + c over n digits; returns the carry.
BigDigit AddNumbers(BigDigit* a, const BigDigit* b, const BigDigit* c, uint32_t n) {
  uint64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    carry += uint64_t(b[i]) + c[i];
    a[i] = BigDigit(carry);
    carry >>= BIG_DIGIT_BITS;
  }
  return BigDigit(carry);
}

// Work numbers of one private operation, wiped when it ends. They start at zero
// because mq is added over the full modulus width.
struct CrtNumbers {
  BigDigit p[MAX_BIG_DIGITS] = {};
  BigDigit q[MAX_BIG_DIGITS] = {};
  BigDigit dp[MAX_BIG_DIGITS] = {};
  BigDigit dq[MAX_BIG_DIGITS] = {};
  BigDigit qInv[MAX_BIG_DIGITS] = {};
  BigDigit reduced[MAX_BIG_DIGITS] = {};
  BigDigit mp[MAX_BIG_DIGITS] = {};
  BigDigit mq[MAX_BIG_DIGITS] = {};
  BigDigit h[MAX_BIG_DIGITS] = {};

  ~CrtNumbers() { WipeBytes(this, sizeof *this); }
};

// c = m^d mod n from the results modulo each prime, which cost a quarter of the
// full exponentiation: c = mq + q * (qInv * (mp - mq) mod p).
void PrivateExponentiation(BigDigit* c, const BigDigit* m, const RsaPrivateKey& key) {
  CrtNumbers w;
  BigDecode(w.p, kPrimeDigits, key.p, sizeof key.p);
  BigDecode(w.q, kPrimeDigits, key.q, sizeof key.q);
  BigDecode(w.dp, kPrimeDigits, key.dp, sizeof key.dp);
  BigDecode(w.dq, kPrimeDigits, key.dq, sizeof key.dq);
  BigDecode(w.qInv, kPrimeDigits, key.qInv, sizeof key.qInv);

  BigMod(w.reduced, m, kModulusDigits, w.p, kPrimeDigits);
  BigModExp(w.mp, w.reduced, w.dp, kPrimeDigits, w.p, kPrimeDigits);
  BigMod(w.reduced, m, kModulusDigits, w.q, kPrimeDigits);
  BigModExp(w.mq, w.reduced, w.dq, kPrimeDigits, w.q, kPrimeDigits);

  // mp - mq modulo p; mq can exceed p when q is the larger prime.
  BigMod(w.reduced, w.mq, kPrimeDigits, w.p, kPrimeDigits);
  if (BigSub(w.mp, w.mp, w.reduced, kPrimeDigits) != 0) AddNumbers(w.mp, w.mp, w.p, kPrimeDigits);
  BigModMult(w.h, w.mp, w.qInv, w.p, kPrimeDigits);

  BigMult(c, w.h, w.q, kPrimeDigits);
  AddNumbers(c, c, w.mq, kModulusDigits);
}

}  // namespace

RsaPrivateKey::~RsaPrivateKey() { WipeBytes(this, sizeof *this); }

int RsaPrivateEncrypt(uint8_t* output, uint32_t& outputLength, const uint8_t* input, uint32_t inputLength,
                      const RsaPrivateKey& key) {
  outputLength = 0;
  if (key.bits == 0 || key.bits > RSA_MAX_MODULUS_BITS) return RsaLengthError;
  const uint32_t modulusLength = (key.bits + 7) / 8;
  if (modulusLength < RSA_MIN_PADDING_LENGTH || inputLength > modulusLength - RSA_MIN_PADDING_LENGTH) {
    return RsaLengthError;
  }

  uint8_t block[RSA_MAX_MODULUS_LENGTH];
  const uint32_t separator = modulusLength - inputLength - 1;
  block[0] = 0;
  block[1] = RSA_BLOCK_TYPE_ONE;
  std::fill(block + 2, block + separator, RSA_PADDING_BYTE);
  block[separator] = 0;
  std::copy(input, input + inputLength, block + separator + 1);

  BigDigit m[MAX_BIG_DIGITS];
  BigDigit c[MAX_BIG_DIGITS];
  BigDecode(m, kModulusDigits, block, modulusLength);
  PrivateExponentiation(c, m, key);
  BigEncode(output, modulusLength, c, kModulusDigits);
  outputLength = modulusLength;

  WipeBytes(block, sizeof block);
  WipeBytes(m, sizeof m);
  WipeBytes(c, sizeof c);
  return 0;
}

RsaPublicKey RsaPublicKeyRecord(const RsaPrivateKey& key) {
  RsaPublicKey record{};
  record.bits[0] = uint8_t(key.bits);
  record.bits[1] = uint8_t(key.bits >> 8);
  std::memcpy(record.modulus, key.modulus, sizeof record.modulus);
  std::memcpy(record.exponent, key.publicExponent, sizeof record.exponent);
  return record;
}

}  // namespace vzn
