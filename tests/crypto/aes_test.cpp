/*
 * Checks the AES code against published answers, the portable single-block step, and OpenSSL where
 * it is built in. DecryptionKey and EncryptionKey turn key bytes into a context, which the tests
 * hand either to the one-block calls or to the packed calls that work in place on a byte count.
 * The refusal tests fill their buffers first, so a call that reports an error can also be shown to
 * have written nothing. Some tests call RandomBytes again with the same arguments to rebuild the
 * original data, so it has to be repeatable.
 */
#include "crypto/aes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/aes_encrypt.h"
#include "crypto/aes_ni.h"
#include "crypto/hex_decode.h"
#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
#include <openssl/evp.h>
#endif

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

using testing_bytes::FromHex;
using testing_bytes::RandomBytes;

AesDecryptContext DecryptionKey(const Bytes& key) {
  AesDecryptContext context = {};
  // EXPECT rather than ASSERT here and in EncryptionKey, because ASSERT returns without a value
  // and cannot be used in a function that returns one.
  EXPECT_EQ(1, AesExpandKey(key.data(), uint32_t(key.size()), context));
  return context;
}

AesEncryptContext EncryptionKey(const Bytes& key) {
  AesEncryptContext context = {};
  EXPECT_EQ(1, AesExpandEncryptKey(key.data(), uint32_t(key.size()), context));
  return context;
}

// The reference: the portable block step, block by block, in place.
Bytes DecryptEachBlock(Bytes bytes, const AesDecryptContext& context) {
  for (size_t offset = 0; offset + 16 <= bytes.size(); offset += 16) {
    // Input and output are the same address, so this also relies on AesDecryptBlock working in
    // place. A tail shorter than 16 bytes is left as it was.
    EXPECT_EQ(1, AesDecryptBlock(&bytes[offset], &bytes[offset], context));
  }
  return bytes;
}

struct KnownAnswer {
  const char* key;
  uint32_t rounds;
  const char* cipher;
};

// FIPS-197 Appendix C, plaintext 00112233445566778899aabbccddeeff.
const KnownAnswer kKnownAnswers[] = {
    {"000102030405060708090a0b0c0d0e0f", 10, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", 12, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 14,
     "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(Aes, PublishedExamplesInBothDirections) {
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  for (const KnownAnswer& answer : kKnownAnswers) {
    SCOPED_TRACE(answer.key);
    const Bytes key = FromHex(answer.key);
    const Bytes cipher = FromHex(answer.cipher);
    const AesDecryptContext decryption = DecryptionKey(key);
    EXPECT_EQ(answer.rounds, decryption.rounds);

    Bytes out(16);
    ASSERT_EQ(1, AesDecryptBlock(cipher.data(), out.data(), decryption));
    EXPECT_EQ(plain, out);
    ASSERT_EQ(1, AesEncryptBlock(plain.data(), out.data(), EncryptionKey(key)));
    EXPECT_EQ(cipher, out);

    Bytes packed = cipher;
    // The kind stays AES_KIND_256 for all three key lengths: the expected result follows the key
    // in the context, and the kind only has to be one the call knows.
    ASSERT_EQ(0, DecryptPacked(packed.data(), 16, AES_KIND_256, decryption));
    EXPECT_EQ(plain, packed);
  }
}

TEST(Aes, RefusedKeyLengthsLeaveNoUsableSchedule) {
  const Bytes key(64, 0x5A);
  // The list has the close neighbours of 16 and 32, and 20, which is a multiple of four but still
  // no key length. The key buffer holds 64 bytes, so even the longest entry stays inside it.
  for (uint32_t length : {0u, 8u, 15u, 17u, 20u, 31u, 33u, 64u}) {
    SCOPED_TRACE(length);
    // Start from a good 16-byte schedule, so that a round count of 0 afterwards can only come from
    // the refused call clearing it.
    AesDecryptContext decryption = DecryptionKey(Bytes(16, 1));
    EXPECT_EQ(0, AesExpandKey(key.data(), length, decryption));
    EXPECT_EQ(0u, decryption.rounds);
    AesEncryptContext encryption = EncryptionKey(Bytes(16, 1));
    EXPECT_EQ(0, AesExpandEncryptKey(key.data(), length, encryption));
    EXPECT_EQ(0u, encryption.rounds);

    // Stale schedule words must not be run with a broken round count.
    Bytes block(16, 0xC3);
    EXPECT_EQ(0, AesDecryptBlock(block.data(), block.data(), decryption));
    EXPECT_EQ(RESULT_INVALID_ARGUMENTS, DecryptPacked(block.data(), 16, AES_KIND_128, decryption));
    EXPECT_EQ(0, AesEncryptBlock(block.data(), block.data(), encryption));
    EXPECT_EQ(RESULT_INVALID_ARGUMENTS, EncryptPacked(block.data(), 16, encryption));
    EXPECT_EQ(Bytes(16, 0xC3), block);
  }
}

TEST(Aes, ContextWithoutDecryptionMarkerIsRefused) {
  AesDecryptContext cleared = {};
  // A full 32-byte schedule with only the direction changed, so the refusal has to come from that
  // field and not from missing rounds.
  AesDecryptContext wrongDirection = DecryptionKey(Bytes(32, 7));
  wrongDirection.direction = AES_ENCRYPTION;
  for (const AesDecryptContext* context : {&cleared, &wrongDirection}) {
    Bytes block(16, 0x11);
    Bytes out(16, 0x22);
    EXPECT_EQ(0, AesDecryptBlock(block.data(), out.data(), *context));
    EXPECT_EQ(Bytes(16, 0x22), out);
    EXPECT_EQ(RESULT_INVALID_ARGUMENTS, DecryptPacked(block.data(), 16, AES_KIND_256, *context));
    EXPECT_EQ(Bytes(16, 0x11), block);
  }
}

TEST(Aes, UnknownKindDecryptsNothing) {
  const AesDecryptContext context = DecryptionKey(RandomBytes(16, 1));
  for (uint32_t kind : {0u, 3u, 0xFFFFFFFFu}) {
    Bytes bytes = RandomBytes(64, 2);
    EXPECT_EQ(RESULT_UNKNOWN_FORMAT, DecryptPacked(bytes.data(), 64, kind, context));
    EXPECT_EQ(RandomBytes(64, 2), bytes);
  }
}

// A short piece still decrypts whole blocks, and nothing past them.
TEST(Aes, PackedCountCoversWholeBlocks) {
  const AesDecryptContext context = DecryptionKey(RandomBytes(32, 3));
  struct Case {
    uint32_t count;
    size_t decryptedBytes;
  };
  // The count is rounded up to a multiple of 16: 20 bytes reach into a second block, so 32 are
  // decrypted, while 16352 is exactly 1022 blocks and one byte more brings in another. A count of
  // 0 succeeds and touches nothing.
  for (const Case& c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{20, 32}, Case{16352, 1022 * 16},
                        Case{16353, 1023 * 16}}) {
    SCOPED_TRACE(c.count);
    const Bytes original = RandomBytes(16384 + 64, c.count);
    Bytes bytes = original;
    ASSERT_EQ(0, DecryptPacked(bytes.data(), c.count, AES_KIND_256, context));
    Bytes expected = DecryptEachBlock(Bytes(original.begin(), original.begin() + c.decryptedBytes),
                                      context);
    expected.insert(expected.end(), original.begin() + c.decryptedBytes, original.end());
    EXPECT_EQ(expected, bytes);
  }
}

#if VZN_CPU_X86
TEST(Aes, InstructionPathMatchesPortablePath) {
  if (!CpuHasAes()) GTEST_SKIP() << "no AES instructions on this processor";
  for (uint32_t keyLength : {16u, 24u, 32u}) {
    // Enough blocks for the interleaved lanes and every length of tail.
    for (uint32_t blocks : {1u, 7u, 8u, 9u, 8u * 5 + 7}) {
      SCOPED_TRACE(testing::Message() << keyLength << "-byte key, " << blocks << " blocks");
      const AesDecryptContext context = DecryptionKey(RandomBytes(keyLength, keyLength + blocks));
      Bytes bytes = RandomBytes(blocks * 16, blocks);
      AesNiDecryptBlocks(bytes.data(), blocks, context);
      EXPECT_EQ(DecryptEachBlock(RandomBytes(blocks * 16, blocks), context), bytes);
    }
  }
}
#endif

TEST(Aes, EncryptionRoundTrips) {
  for (uint32_t keyLength : {16u, 24u, 32u}) {
    SCOPED_TRACE(keyLength);
    const Bytes key = RandomBytes(keyLength, 40 + keyLength);
    const Bytes original = RandomBytes(4096 + 16, keyLength);
    Bytes bytes = original;
    // The count of 4101 rounds up to 4112 bytes, the full size of the buffer, so the round trip
    // covers the last block as well.
    ASSERT_EQ(0, EncryptPacked(bytes.data(), 4096 + 5, EncryptionKey(key)));
    // Without this check the test would also pass if both directions did nothing.
    EXPECT_NE(original, bytes);
    ASSERT_EQ(0, DecryptPacked(bytes.data(), 4096 + 5, AES_KIND_128, DecryptionKey(key)));
    EXPECT_EQ(original, bytes);
  }
}

#if VZN_HAVE_ORACLES
Bytes OracleEncrypt(const Bytes& key, const Bytes& plain) {
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                                                : EVP_aes_256_ecb();
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(context, cipher, nullptr, key.data(), nullptr);
  // With padding off and whole blocks going in, the update call delivers all of the ciphertext and
  // no final call is needed; the check on written confirms it.
  EVP_CIPHER_CTX_set_padding(context, 0);
  Bytes out(plain.size());
  int written = 0;
  EVP_EncryptUpdate(context, out.data(), &written, plain.data(), int(plain.size()));
  EVP_CIPHER_CTX_free(context);
  EXPECT_EQ(int(plain.size()), written);
  return out;
}

TEST(Aes, AgreesWithOracleOnRandomKeys) {
  for (uint32_t trial = 0; trial < 12; ++trial) {
    // Cycles through 16, 24 and 32 bytes, four trials each: trial 5 gives 16 + 8 * 2 = 32.
    const uint32_t keyLength = 16 + 8 * (trial % 3);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << keyLength << "-byte key");
    const Bytes key = RandomBytes(keyLength, 100 + trial);
    const Bytes plain = RandomBytes(16 * 37, 200 + trial);
    const Bytes cipher = OracleEncrypt(key, plain);

    Bytes bytes = cipher;
    ASSERT_EQ(0, DecryptPacked(bytes.data(), uint32_t(bytes.size()), AES_KIND_256,
                               DecryptionKey(key)));
    EXPECT_EQ(plain, bytes);
    EXPECT_EQ(plain, DecryptEachBlock(cipher, DecryptionKey(key)));
    bytes = plain;
    ASSERT_EQ(0, EncryptPacked(bytes.data(), uint32_t(bytes.size()), EncryptionKey(key)));
    EXPECT_EQ(cipher, bytes);
  }
}
#endif

}  // namespace
}  // namespace vzn
