/*
 * Tests SHA-256 with the format's own padding, which departs from the standard for messages of 55
 * bytes modulo 64. Sha256Hex drives the streaming calls, and the vectors hold the one-shot call to
 * the same digests. Sha256CompressPortable, started from kInitialState, gives a second route to a
 * digest over padding laid out by hand, and is also the reference for the compression that
 * Sha256Update selects. The OpenSSL comparison leaves out the lengths where the paddings differ.
 */
#include "crypto/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/cpu_features.h"
#include "crypto/sha256_internal.h"
#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
#include <openssl/evp.h>
#endif

namespace vzn {
namespace {

using testing_bytes::Hex;
using testing_bytes::RandomBytes;

std::string Sha256Hex(const void* data, size_t length) {
  Sha256Context context;
  Sha256Init(context);
  Sha256Update(context, data, static_cast<uint32_t>(length));
  uint8_t digest[32];
  Sha256Final(digest, context);
  return Hex(digest, sizeof digest);
}

// The standard SHA-256 starting state, repeated here so that a test can run the compression
// without going through Sha256Init.
constexpr uint32_t kInitialState[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                       0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// The lengths 54, 55 and 56 surround the point where the padding spills into another block.
// Standard padding would still fit 55 bytes in one, as 55 + 1 + 8 = 64.
TEST(Sha256, PublishedAndFormatVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(54, 'a'), "a3f01b6939256127582ac8ae9fb47a382a244680806a3f613a118851c1ca1d47"},
      // 55 bytes: the format's padding takes a second block here.
      {std::string(55, 'a'), "8dae2213be49843815e7ced67d8cbe7da18847dca23ed21b3ad0647012178096"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digest, Sha256Hex(c.message.data(), c.message.size())) << c.message.size() << " bytes";
    uint8_t digest[32];
    ASSERT_EQ(1, Sha256Digest(digest, c.message.data(), static_cast<uint32_t>(c.message.size())));
    EXPECT_EQ(c.digest, Hex(digest, sizeof digest));
  }
}

// A message of 55 bytes modulo 64 ends in two blocks: its tail, 0x80 and eight
// zeros; then 56 zeros and the bit length.
TEST(Sha256, FiftyFiveModuloSixtyFourTakesASecondBlock) {
  const std::vector<uint8_t> data = RandomBytes(247, 1);
  for (size_t length : {55, 119, 183, 247}) {
    std::vector<uint8_t> padded(data.begin(), data.begin() + length);
    padded.push_back(0x80);
    // For 55 bytes this brings the 56 so far to 120, and the 8 length bytes make 128, two whole
    // blocks.
    padded.resize(padded.size() + 8 + 56);
    const uint64_t bits = uint64_t{length} * 8;
    // The bit length goes in with its highest byte first: 55 bytes are 440 bits, so the field ends
    // in 01 B8.
    for (int i = 0; i < 8; ++i) padded.push_back(static_cast<uint8_t>(bits >> (56 - 8 * i)));
    ASSERT_EQ(0u, padded.size() % 64);
    uint32_t state[8];
    std::memcpy(state, kInitialState, sizeof state);
    Sha256CompressPortable(state, padded.data(), static_cast<uint32_t>(padded.size() / 64));
    uint8_t expected[32];
    for (int i = 0; i < 8; ++i) {
      // State words become digest bytes with the high byte first, whatever the byte order of the
      // machine.
      for (int b = 0; b < 4; ++b) expected[4 * i + b] = static_cast<uint8_t>(state[i] >> (24 - 8 * b));
    }
    EXPECT_EQ(Hex(expected, 32), Sha256Hex(data.data(), length)) << "length " << length;
  }
}

// Refusal is told by the result 0 alone. The marker bytes must survive, so a caller that ignores
// the result keeps whatever its buffer held before.
TEST(Sha256, OneShotRefusesEmptyInputWithoutWriting) {
  const uint8_t data[4] = {1, 2, 3, 4};
  uint8_t digest[32];
  std::memset(digest, 0xA5, sizeof digest);
  EXPECT_EQ(0, Sha256Digest(digest, data, 0));
  EXPECT_EQ(0, Sha256Digest(digest, nullptr, 4));
  EXPECT_EQ(0, Sha256Digest(nullptr, data, 4));
  for (uint8_t byte : digest) ASSERT_EQ(0xA5, byte);
}

TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest) {
  const std::vector<uint8_t> data = RandomBytes(3000, 2);
  const std::string whole = Sha256Hex(data.data(), data.size());
  std::mt19937 generator(3);
  for (int round = 0; round < 100; ++round) {
    const std::string pieces = testing_bytes::HexInPieces<Sha256Context, 32, Sha256Init, Sha256Update, Sha256Final>(
        data, generator, round % 2 ? 200 : 70);
    ASSERT_EQ(whole, pieces) << "round " << round;
  }
}

// Whole blocks go straight to the compression that this processor uses; the
// state after them must equal the portable compression's from any state.
TEST(Sha256, FastPathMatchesThePortableOne) {
  if (!CpuHasSha()) GTEST_SKIP() << "no SHA instructions on this processor";
  // The 16 spare bytes leave room for the largest offset: 15 + 40 * 64 = 2575 of 2576 bytes.
  const std::vector<uint8_t> data = RandomBytes(64 * 40 + 16, 4);
  std::mt19937 generator(5);
  for (int round = 0; round < 300; ++round) {
    // Offsets from 0 to 15 feed the compression data at varied alignments, which matters for
    // vector loads that require 16-byte alignment.
    const size_t offset = generator() % 16;
    const uint32_t blocks = 1 + generator() % 40;
    Sha256Context context;
    Sha256Init(context);
    // Only the chaining state is replaced. The buffer is still empty after Sha256Init, so the
    // update that follows starts on a block boundary and the two states can be compared without a
    // final step.
    for (uint32_t& word : context.state) word = static_cast<uint32_t>(generator());
    uint32_t expected[8];
    std::memcpy(expected, context.state, sizeof expected);
    Sha256CompressPortable(expected, data.data() + offset, blocks);
    Sha256Update(context, data.data() + offset, blocks * 64);
    ASSERT_EQ(0, std::memcmp(expected, context.state, sizeof expected)) << "round " << round;
  }
}

#if VZN_HAVE_ORACLES
TEST(Sha256, EqualsOpenSslWhereThePaddingAgrees) {
  const std::vector<uint8_t> data = RandomBytes(20000, 6);
  std::mt19937 generator(7);
  for (int round = 0; round < 600; ++round) {
    const size_t length = round < 300 ? round : generator() % data.size();
    // Of the rounds that try each length in turn, this skips 55, 119, 183 and 247, which the
    // padding test above covers.
    if (length % 64 == 55) continue;
    unsigned char expected[32];
    unsigned int size = 0;
    ASSERT_EQ(1, EVP_Digest(data.data(), length, expected, &size, EVP_sha256(), nullptr));
    ASSERT_EQ(Hex(expected, size), Sha256Hex(data.data(), length)) << "length " << length;
  }
}
#endif

}  // namespace
}  // namespace vzn
