/*
 * Generates RSA keys of two shapes and checks their layout, their signatures and the refusal of
 * unsupported sizes and exponents. The keys are made once for the suite and only read by the
 * tests, which sign with RsaPrivateEncrypt and recover the data with RsaPublicDecrypt through the
 * record from RsaPublicKeyRecord. Where VZN_HAVE_ORACLES is set, the same keys are handed to
 * OpenSSL, which checks their arithmetic and must produce identical signatures.
 */
#include "pack/keys/rsa_private.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "crypto/rsa.h"

#if VZN_HAVE_ORACLES
// The low-level RSA calls are the plainest oracle of the raw operations.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/rsa.h>
#endif

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

// Key generation is slow-ish, so the tests share a few keys.
class RsaPrivateTest : public ::testing::Test {
 protected:
  struct Shape {
    uint32_t bits;
    uint32_t publicExponent;
  };
  // The second key's small exponent rejects a third of the primes (gcd check);
  // its primes of 255 bits end inside a digit.
  static constexpr Shape kShapes[] = {{1024, RSA_DEFAULT_PUBLIC_EXPONENT}, {510, 3}};

  // Runs once before the first test of the suite. The keys are static because GoogleTest creates a
  // new fixture object for each test.
  static void SetUpTestSuite() {
    for (size_t i = 0; i < std::size(kShapes); ++i) {
      keys_[i] = std::make_unique<RsaPrivateKey>();
      ASSERT_TRUE(RsaGenerateKey(kShapes[i].bits, kShapes[i].publicExponent, *keys_[i]));
    }
  }
  static void TearDownTestSuite() {
    for (auto& key : keys_) key.reset();
  }

  static std::unique_ptr<RsaPrivateKey> keys_[std::size(kShapes)];
};
std::unique_ptr<RsaPrivateKey> RsaPrivateTest::keys_[std::size(RsaPrivateTest::kShapes)];

// Numbers are big-endian and right-aligned in arrays sized for the largest key, so a shorter key
// starts with zero bits.
TEST_F(RsaPrivateTest, KeysHaveTheirExactSizes) {
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    const RsaPrivateKey& key = *keys_[i];
    const uint32_t bits = kShapes[i].bits;
    EXPECT_EQ(key.bits, bits);
    // The top bit of the modulus and the top two of each prime are set.
    const uint32_t modulusTop = RSA_MAX_MODULUS_BITS - bits;
    for (uint32_t j = 0; j < modulusTop / 8; ++j) EXPECT_EQ(key.modulus[j], 0) << bits;
    // Yields 1 only if the unused bits are zero and the next one is set. If 514 bits are unused,
    // 64 bytes are zero and 514 % 8 = 2, so the shift is 5 and a byte of 0x3F gives 1.
    EXPECT_EQ(key.modulus[modulusTop / 8] >> (7 - modulusTop % 8), 1) << bits;
    // A prime has half the modulus bits, in an array of half the size.
    const uint32_t primeTop = (RSA_MAX_MODULUS_BITS - bits) / 2;
    for (const uint8_t* prime : {key.p, key.q}) {
      for (uint32_t j = 0; j < primeTop / 8; ++j) EXPECT_EQ(prime[j], 0) << bits;
      // the two bits below the unused ones, read across a byte boundary
      const uint32_t window = uint32_t(prime[primeTop / 8]) << 8 | prime[primeTop / 8 + 1];
      // With the top two bits set, each prime is at least 3/4 of its range, and 3/4 * 3/4 = 9/16
      // is above one half, so the product cannot come out one bit short. With 257 unused bits the
      // shift is 14 - 1 = 13.
      EXPECT_EQ(window >> (14 - primeTop % 8), 3u) << bits;
      EXPECT_EQ(prime[RSA_PRIME_LENGTH - 1] & 1, 1) << bits;
    }

    const RsaPublicKey record = RsaPublicKeyRecord(key);
    // The record holds the bit count low byte first: 1024 is 0x00, 0x04.
    EXPECT_EQ(record.bits[0] | record.bits[1] << 8, int(bits));
    EXPECT_EQ(Bytes(std::begin(record.modulus), std::end(record.modulus)),
              Bytes(std::begin(key.modulus), std::end(key.modulus)));
    Bytes exponent(RSA_MAX_MODULUS_LENGTH, 0);
    // Fills the array from its last byte backwards, so the exponent 3 leaves a 3 in the last byte
    // and zeros before it.
    for (int j = 0; j < 4; ++j) exponent[RSA_MAX_MODULUS_LENGTH - 1 - j] = uint8_t(kShapes[i].publicExponent >> 8 * j);
    EXPECT_EQ(Bytes(std::begin(record.exponent), std::end(record.exponent)), exponent);
  }
}

TEST_F(RsaPrivateTest, PublicDecryptRecoversWhatWasSigned) {
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    const RsaPrivateKey& key = *keys_[i];
    const RsaPublicKey record = RsaPublicKeyRecord(key);
    const uint32_t modulusLength = RsaModulusLength(record);
    const uint32_t maxData = modulusLength - RSA_MIN_PADDING_LENGTH;
    for (uint32_t length : {0u, 1u, 68u, maxData}) {
      // The 510-bit key has a modulus of 64 bytes, so 68 bytes can never fit and that length is
      // skipped.
      if (length > maxData) continue;
      Bytes data(length);
      // The data begins with 0xFF, the byte that also pads a private-key block, so the reader must
      // find the zero separator and not just the first different byte.
      for (uint32_t j = 0; j < length; ++j) data[j] = uint8_t(0xFF - j);
      Bytes signature(RSA_MAX_MODULUS_LENGTH);
      uint32_t signatureLength = 0;
      ASSERT_EQ(RsaPrivateEncrypt(signature.data(), signatureLength, data.data(), length, key), 0);
      ASSERT_EQ(signatureLength, modulusLength);

      Bytes recovered(RSA_MAX_MODULUS_LENGTH);
      uint32_t recoveredLength = 0;
      ASSERT_EQ(RsaPublicDecrypt(recovered.data(), recoveredLength, signature.data(), signatureLength, record), 0)
          << key.bits << " bits, " << length << " bytes";
      // Cut to the reported length, so that the comparison covers length and content together.
      recovered.resize(recoveredLength);
      EXPECT_EQ(recovered, data) << key.bits << " bits, " << length << " bytes";
    }

    // One byte too many must be refused before anything is written: the length drops from its
    // preset 5 to 0, and the 0xEE filling stays.
    Bytes tooLong(maxData + 1), signature(RSA_MAX_MODULUS_LENGTH, 0xEE);
    uint32_t signatureLength = 5;
    EXPECT_EQ(RsaPrivateEncrypt(signature.data(), signatureLength, tooLong.data(), maxData + 1, key), RsaLengthError);
    EXPECT_EQ(signatureLength, 0u);
    EXPECT_EQ(signature, Bytes(RSA_MAX_MODULUS_LENGTH, 0xEE));
  }
}

TEST(RsaKeyGenerationTest, RejectsUnsupportedShapes) {
  RsaPrivateKey key{};
  const struct {
    uint32_t bits;
    uint32_t publicExponent;
  } cases[] = {{1026, 65537}, {126, 65537}, {513, 65537}, {0, 65537}, {512, 65536}, {512, 1}, {512, 0}};
  for (const auto& c : cases) {
    EXPECT_FALSE(RsaGenerateKey(c.bits, c.publicExponent, key)) << c.bits << ", " << c.publicExponent;
  }
}

#if VZN_HAVE_ORACLES

// RSA_free also releases the numbers attached to the key.
struct RsaFree {
  void operator()(RSA* rsa) const { RSA_free(rsa); }
};
using OpenSslRsa = std::unique_ptr<RSA, RsaFree>;

// Returns a new number that the caller owns; leading zero bytes do not change its value.
BIGNUM* ToBn(const uint8_t* bytes, size_t count) { return BN_bin2bn(bytes, int(count), nullptr); }

// The RSA_set0 calls take over the numbers passed in, so they must not be freed separately.
OpenSslRsa ToOpenSsl(const RsaPrivateKey& key) {
  OpenSslRsa rsa(RSA_new());
  RSA_set0_key(rsa.get(), ToBn(key.modulus, sizeof key.modulus), ToBn(key.publicExponent, sizeof key.publicExponent),
               ToBn(key.privateExponent, sizeof key.privateExponent));
  RSA_set0_factors(rsa.get(), ToBn(key.p, sizeof key.p), ToBn(key.q, sizeof key.q));
  // qInv is the inverse of q modulo p, so p and q must keep the same roles here as in the factors
  // above.
  RSA_set0_crt_params(rsa.get(), ToBn(key.dp, sizeof key.dp), ToBn(key.dq, sizeof key.dq),
                      ToBn(key.qInv, sizeof key.qInv));
  return rsa;
}

TEST_F(RsaPrivateTest, OpenSslAcceptsTheKeysAndTheirSignatures) {
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    const RsaPrivateKey& key = *keys_[i];
    const OpenSslRsa rsa = ToOpenSsl(key);
    // Checks that p and q are prime, n = p * q, d * e = 1 modulo lcm(p - 1, q - 1),
    // and the three values for the work modulo each prime.
    EXPECT_EQ(RSA_check_key(rsa.get()), 1) << key.bits;
    EXPECT_EQ(BN_check_prime(RSA_get0_p(rsa.get()), ctx.get(), nullptr), 1) << key.bits;
    EXPECT_EQ(BN_check_prime(RSA_get0_q(rsa.get()), ctx.get(), nullptr), 1) << key.bits;
    EXPECT_EQ(RSA_bits(rsa.get()), int(key.bits));

    // Rounds up to whole bytes: (510 + 7) / 8 = 64.
    const uint32_t modulusLength = (key.bits + 7) / 8;
    for (uint32_t length : {0u, 20u, modulusLength - RSA_MIN_PADDING_LENGTH}) {
      Bytes data(length);
      for (uint32_t j = 0; j < length; ++j) data[j] = uint8_t(j * 13 + 5);
      Bytes ours(modulusLength), theirs(modulusLength), recovered(modulusLength);
      uint32_t oursLength = 0;
      ASSERT_EQ(RsaPrivateEncrypt(ours.data(), oursLength, data.data(), length, key), 0);
      ASSERT_EQ(RSA_private_encrypt(int(length), data.data(), theirs.data(), rsa.get(), RSA_PKCS1_PADDING),
                int(modulusLength));
      // Private-key padding of this kind contains no random bytes, so both libraries must agree
      // byte for byte.
      EXPECT_EQ(ours, theirs) << key.bits << " bits, " << length << " bytes";

      const int recoveredLength =
          RSA_public_decrypt(int(oursLength), ours.data(), recovered.data(), rsa.get(), RSA_PKCS1_PADDING);
      // A failure returns -1; stopping here keeps it from reaching resize as a huge size.
      ASSERT_EQ(recoveredLength, int(length));
      recovered.resize(size_t(recoveredLength));
      EXPECT_EQ(recovered, data);
    }
  }
}

#endif  // VZN_HAVE_ORACLES

}  // namespace
}  // namespace vzn
