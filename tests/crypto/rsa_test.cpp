/*
 * Tests the raw RSA public step, RsaPublicBlock, and RsaPublicDecrypt, which also strips the
 * padding. Most cases need no private key: IdentityKey has the exponent 1, so a block laid out by
 * PaddedBlock and altered by Changed reaches the padding check as written. Decrypt gathers the
 * result code and the reported bytes for comparison. In builds with oracles, OpenSSL generates
 * real keys, PublicRecord converts them to the record used here, and its signatures and raw
 * results must agree.
 */
#include "crypto/rsa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#if VZN_HAVE_ORACLES
// The low-level RSA calls are the plainest oracle of the raw operations.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/rsa.h>
#endif

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the record as the code reads it: the bit count has its low byte first, so 1024 is stored
// as 00 04, while modulus and exponent are big-endian and right-aligned with zeros in front.
// Neither number may be longer than its field, or the copy would start before it.
RsaPublicKey MakeKey(uint32_t bits, const Bytes& modulus, const Bytes& exponent) {
  RsaPublicKey key{};
  key.bits[0] = uint8_t(bits);
  key.bits[1] = uint8_t(bits >> 8);
  std::copy(modulus.begin(), modulus.end(), std::end(key.modulus) - modulus.size());
  std::copy(exponent.begin(), exponent.end(), std::end(key.exponent) - exponent.size());
  return key;
}

// With the exponent 1 the public step hands the block back unchanged, so any
// padding can be put before RsaPublicDecrypt without a private key. The
// modulus is 2^bits - 1.
RsaPublicKey IdentityKey(uint32_t bits) {
  Bytes modulus((bits + 7) / 8, 0xFF);
  // For 508 bits the modulus takes 64 bytes, and the four bits left over make the top byte 0x0F.
  if (bits % 8 != 0) modulus[0] = uint8_t((1 << bits % 8) - 1);
  return MakeKey(bits, modulus, Bytes{1});
}

// 00 01, ffCount bytes of FF, 00, then data filling the block to length. The
// FF bytes may run to the end, leaving no separator.
Bytes PaddedBlock(uint32_t length, uint32_t ffCount) {
  Bytes block(length, 0);
  block[1] = 0x01;
  std::fill_n(block.begin() + 2, ffCount, 0xFF);
  // With length 128 and eight FF bytes, the separator is at index 10 and the data fills 11 to 127,
  // which is 117 bytes. Index 73 gives 73 * 7 + 1 = 512, stored as 0, so the data holds a zero of
  // its own and only the first zero may count as the separator.
  for (uint32_t i = 3 + ffCount; i < length; ++i) block[i] = uint8_t(i * 7 + 1);
  return block;
}

Bytes Changed(Bytes block, size_t index, uint8_t value) {
  block[index] = value;
  return block;
}

struct Decrypted {
  int result;
  Bytes data;
};

// The length starts at a value no block can yield, so a call that fails to set it is noticed. The
// output is then cut to the reported length, which makes data empty when nothing was reported.
Decrypted Decrypt(const Bytes& input, const RsaPublicKey& key) {
  Bytes output(RSA_MAX_MODULUS_LENGTH, 0xEE);
  uint32_t outputLength = 12345;
  const int result = RsaPublicDecrypt(output.data(), outputLength, input.data(), uint32_t(input.size()), key);
  EXPECT_LE(outputLength, RSA_MAX_MODULUS_LENGTH - RSA_MIN_PADDING_LENGTH);
  output.resize(outputLength);
  return {result, output};
}

// The cases sit on both sides of each limit. With 125 FF bytes the separator is the last byte,
// which is valid and yields no data; with 126 they run to the end and there is none. The altered
// blocks stay below the all-FF modulus, so it is the padding check that refuses them.
TEST(RsaTest, PaddingNeedsEightFfBytesAndASeparator) {
  const RsaPublicKey key = IdentityKey(1024);
  const struct {
    const char* name;
    Bytes block;
    int result;
    uint32_t dataLength;
  } cases[] = {
      {"eight FF", PaddedBlock(128, 8), 0, 117},
      {"seven FF", PaddedBlock(128, 7), RsaDataError, 0},
      {"separator last", PaddedBlock(128, 125), 0, 0},
      {"no separator", PaddedBlock(128, 126), RsaDataError, 0},
      {"block type 2", Changed(PaddedBlock(128, 8), 1, 0x02), RsaDataError, 0},
      {"first byte not zero", Changed(PaddedBlock(128, 8), 0, 0x01), RsaDataError, 0},
      {"other byte after the FF run", Changed(PaddedBlock(128, 20), 22, 0x5A), RsaDataError, 0},
  };
  for (const auto& c : cases) {
    const Decrypted got = Decrypt(c.block, key);
    EXPECT_EQ(got.result, c.result) << c.name;
    // The data is the tail of the block, so the expected bytes are its last dataLength ones, and
    // none for a refused block.
    EXPECT_EQ(got.data, Bytes(c.block.end() - c.dataLength, c.block.end())) << c.name;
  }
}

TEST(RsaTest, ShorterInputsAndKeysAreRightAligned) {
  // The leading zero byte may be left out of the input.
  const Bytes block = PaddedBlock(128, 10);
  // Ten FF bytes put the separator at index 12, so the data starts at index 13 of the full block.
  // The 127 bytes passed in must be treated as the same number.
  const Decrypted withoutZero = Decrypt(Bytes(block.begin() + 1, block.end()), IdentityKey(1024));
  EXPECT_EQ(withoutZero.result, 0);
  EXPECT_EQ(withoutZero.data, Bytes(block.begin() + 13, block.end()));

  // A 508-bit key has 64-byte blocks.
  const Bytes shortBlock = PaddedBlock(64, 8);
  const Decrypted shortKey = Decrypt(shortBlock, IdentityKey(508));
  EXPECT_EQ(shortKey.result, 0);
  EXPECT_EQ(shortKey.data, Bytes(shortBlock.begin() + 11, shortBlock.end()));

  // Keys too short for any padding fail without reading past their block.
  EXPECT_EQ(Decrypt(Bytes{0x00, 0x01}, IdentityKey(16)).result, RsaDataError);
  // Seven FF bytes fill indexes 2 to 8 and the separator ends the block at 9: well formed but for
  // the length of the run, which a 10-byte block cannot make eight.
  EXPECT_EQ(Decrypt(PaddedBlock(10, 7), IdentityKey(80)).result, RsaDataError);
}

TEST(RsaTest, LengthsAndValuesOutsideTheKey) {
  const RsaPublicKey key = IdentityKey(1024);
  // The value is zero and so below the modulus; the length alone must cause the refusal.
  EXPECT_EQ(Decrypt(Bytes(129, 0), key).result, RsaLengthError) << "one byte longer than the modulus";
  EXPECT_EQ(Decrypt(Bytes(65, 0), IdentityKey(512)).result, RsaLengthError);
  EXPECT_EQ(Decrypt(Bytes(128, 0xFF), key).result, RsaDataError) << "equal to the modulus";

  // Raw step, 512-bit key, 128-byte input above the modulus only in digits the
  // modulus does not have.
  const RsaPublicKey shortKey = IdentityKey(512);
  Bytes above(128, 0);
  // This is 2^1016, while the low 64 bytes are all zero. A comparison limited to the modulus's own
  // 64 bytes would see zero and accept it.
  above[0] = 0x01;
  Bytes output(128, 0xEE);
  uint32_t outputLength = 1;
  // The raw step admits 128 bytes even for a 512-bit key and judges the value, whereas
  // RsaPublicDecrypt above refuses 65 bytes by length.
  EXPECT_EQ(RsaPublicBlock(output.data(), outputLength, above.data(), 128, shortKey), RsaDataError);
  EXPECT_EQ(outputLength, 0u);
  EXPECT_EQ(RsaPublicBlock(output.data(), outputLength, above.data(), 129, key), RsaLengthError);
}

// Only the bit count is altered; the modulus stays a valid 1024-bit one. The output is larger than
// any accepted modulus and filled with a marker, so a write made before the refusal would show,
// and the length must drop from 7 to 0.
TEST(RsaTest, KeysOfNoOrTooManyBitsFillNoBuffer) {
  const Bytes block = PaddedBlock(128, 8);
  for (uint32_t bits : {0u, 1025u, 0xFFFFu}) {
    RsaPublicKey key = IdentityKey(1024);
    key.bits[0] = uint8_t(bits);
    key.bits[1] = uint8_t(bits >> 8);
    Bytes output(300, 0xEE);
    uint32_t outputLength = 7;
    EXPECT_EQ(RsaPublicBlock(output.data(), outputLength, block.data(), 128, key), RsaLengthError) << bits;
    EXPECT_EQ(RsaPublicDecrypt(output.data(), outputLength, block.data(), 128, key), RsaLengthError) << bits;
    EXPECT_EQ(outputLength, 0u);
    EXPECT_EQ(output, Bytes(300, 0xEE)) << bits;
  }
}

// No input is below a modulus of zero, not even zero itself, so the call must report an error
// rather than try to reduce by it.
TEST(RsaTest, ZeroModulusIsADataError) {
  const RsaPublicKey key = MakeKey(1024, Bytes(128, 0), Bytes{1, 0, 1});
  EXPECT_EQ(Decrypt(Bytes(16, 0), key).result, RsaDataError);
}

#if VZN_HAVE_ORACLES

struct RsaFree {
  void operator()(RSA* rsa) const { RSA_free(rsa); }
};
using OpenSslRsa = std::unique_ptr<RSA, RsaFree>;

OpenSslRsa GenerateOpenSslKey(int bits, unsigned long exponent) {
  OpenSslRsa rsa(RSA_new());
  std::unique_ptr<BIGNUM, decltype(&BN_free)> e(BN_new(), BN_free);
  BN_set_word(e.get(), exponent);
  EXPECT_EQ(RSA_generate_key_ex(rsa.get(), bits, e.get(), nullptr), 1);
  return rsa;
}

// BN_bn2binpad writes big-endian with leading zeros up to the full field and returns the field
// size, which matches the right-aligned layout that MakeKey produces.
RsaPublicKey PublicRecord(const RSA* rsa) {
  RsaPublicKey key{};
  const int bits = RSA_bits(rsa);
  key.bits[0] = uint8_t(bits);
  key.bits[1] = uint8_t(bits >> 8);
  EXPECT_EQ(BN_bn2binpad(RSA_get0_n(rsa), key.modulus, sizeof key.modulus), int(sizeof key.modulus));
  EXPECT_EQ(BN_bn2binpad(RSA_get0_e(rsa), key.exponent, sizeof key.exponent), int(sizeof key.exponent));
  return key;
}

// The 1021-bit key has a modulus of 128 bytes whose top three bits are clear, so its length must
// be rounded up. The data lengths run from nothing to the most that the padding leaves room for.
TEST(RsaOracleTest, RecoversWhatOpenSslSigned) {
  const struct {
    int bits;
    unsigned long exponent;
  } keys[] = {{1024, 65537}, {1024, 3}, {1021, 65537}, {768, 17}};
  for (const auto& k : keys) {
    const OpenSslRsa rsa = GenerateOpenSslKey(k.bits, k.exponent);
    const RsaPublicKey key = PublicRecord(rsa.get());
    const uint32_t modulusLength = RsaModulusLength(key);
    for (uint32_t length : {0u, 1u, 68u, modulusLength - RSA_MIN_PADDING_LENGTH}) {
      Bytes data(length);
      for (uint32_t i = 0; i < length; ++i) data[i] = uint8_t(i * 31 + k.bits);
      Bytes signature(modulusLength);
      ASSERT_EQ(RSA_private_encrypt(int(length), data.data(), signature.data(), rsa.get(), RSA_PKCS1_PADDING),
                int(modulusLength));
      const Decrypted got = Decrypt(signature, key);
      EXPECT_EQ(got.result, 0) << k.bits << " bits, " << length << " bytes";
      EXPECT_EQ(got.data, data) << k.bits << " bits, " << length << " bytes";

      // One flipped bit turns the recovered block into an unrelated number, which has practically
      // no chance of showing valid padding.
      signature[modulusLength / 2] ^= 0x04;
      EXPECT_NE(Decrypt(signature, key).result, 0) << "a changed signature " << k.bits;
    }
  }
}

TEST(RsaOracleTest, RawStepMatchesOpenSsl) {
  const OpenSslRsa rsa = GenerateOpenSslKey(1024, 65537);
  const RsaPublicKey key = PublicRecord(rsa.get());
  std::mt19937 engine(7);
  for (int round = 0; round < 20; ++round) {
    Bytes input(128);
    for (uint8_t& byte : input) byte = uint8_t(engine());
    input[0] &= 0x7F;  // below the modulus, whose top bit is set
    Bytes expected(128), ours(128);
    // Without padding, OpenSSL takes exactly as many bytes as the modulus has, hence the fixed
    // 128. The result also keeps its leading zeros, so both sides report the full block.
    ASSERT_EQ(RSA_public_encrypt(128, input.data(), expected.data(), rsa.get(), RSA_NO_PADDING), 128);
    uint32_t outputLength = 0;
    ASSERT_EQ(RsaPublicBlock(ours.data(), outputLength, input.data(), 128, key), 0);
    EXPECT_EQ(outputLength, 128u);
    EXPECT_EQ(ours, expected);
  }
}

#endif  // VZN_HAVE_ORACLES

}  // namespace
}  // namespace vzn
