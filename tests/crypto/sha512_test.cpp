/*
 * Tests the streaming SHA-512, whose padding departs from the standard for messages of 111 bytes
 * modulo 128. Sha512Hex runs init, update and final over a message in one update; fixed vectors
 * check it, and its digest is then the reference for the same data cut into random pieces. A
 * further test presets the bit count to force a carry between its two words. OpenSSL is compared
 * where both paddings agree.
 */
#include "crypto/sha512.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
#include <openssl/evp.h>
#endif

namespace vzn {
namespace {

using testing_bytes::Hex;
using testing_bytes::RandomBytes;

std::string Sha512Hex(const void* data, size_t length) {
  Sha512Context context;
  Sha512Init(context);
  Sha512Update(context, data, static_cast<uint32_t>(length));
  uint8_t digest[64];
  Sha512Final(digest, context);
  return Hex(digest, sizeof digest);
}

// The lengths 110, 111 and 112 surround the padding limit. Standard padding adds at least one byte
// and a 16-byte length, so 111 bytes would just fill a block of 128.
TEST(Sha512, PublishedAndFormatVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
       "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
      {std::string(110, 'a'),
       "c825949632e509824543f7eaf159fb6041722fce3c1cdcbb613b3d37ff107c51"
       "9417baac32f8e74fe29d7f4823bf6886956603dca5354a6ed6e4a542e06b7d28"},
      // 111 bytes: the format's padding takes a second block here.
      {std::string(111, 'a'),
       "8feb020add9ee50cca0cdd4ffed5094b3806b274136deac802d792ecdc9438e0"
       "6f024bac895aab37185a2191b6f95d30814bee57366dac4319e26f86fb15f4f8"},
      {std::string(112, 'a'),
       "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32"
       "bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digest, Sha512Hex(c.message.data(), c.message.size())) << c.message.size() << " bytes";
  }
}

TEST(Sha512, PiecesOfAnySizeGiveTheSameDigest) {
  const std::vector<uint8_t> data = RandomBytes(5000, 2);
  const std::string whole = Sha512Hex(data.data(), data.size());
  std::mt19937 generator(3);
  for (int round = 0; round < 100; ++round) {
    // Pieces reach 399 bytes in odd rounds, enough to span whole 128-byte blocks, and 139 in even
    // ones, where many only top up a partly filled buffer.
    const std::string pieces = testing_bytes::HexInPieces<Sha512Context, 64, Sha512Init, Sha512Update, Sha512Final>(
        data, generator, round % 2 ? 400 : 140);
    ASSERT_EQ(whole, pieces) << "round " << round;
  }
}

TEST(Sha512, BitCountCarriesIntoTheHighWord) {
  Sha512Context context;
  Sha512Init(context);
  // This is 2^64 - 1024, a multiple of the 1024 bits in a block, so the count agrees with the
  // empty buffer left by Sha512Init.
  context.bitCount[0] = ~uint64_t{0} - 1023;  // a whole number of blocks
  const std::vector<uint8_t> data = RandomBytes(200, 4);
  Sha512Update(context, data.data(), 200);
  EXPECT_EQ(1u, context.bitCount[1]);
  // 200 bytes are 1600 bits; the first 1024 wrap the low word to zero and the other 576 remain in
  // it.
  EXPECT_EQ(1600u - 1024u, context.bitCount[0]);
}

#if VZN_HAVE_ORACLES
TEST(Sha512, EqualsOpenSslWhereThePaddingAgrees) {
  const std::vector<uint8_t> data = RandomBytes(20000, 5);
  std::mt19937 generator(6);
  for (int round = 0; round < 600; ++round) {
    const size_t length = round < 300 ? round : generator() % data.size();
    // Among the lengths tried in turn this skips 111 and 239, where the extra padding block gives
    // another digest than OpenSSL's.
    if (length % 128 == 111) continue;
    unsigned char expected[64];
    unsigned int size = 0;
    ASSERT_EQ(1, EVP_Digest(data.data(), length, expected, &size, EVP_sha512(), nullptr));
    ASSERT_EQ(Hex(expected, size), Sha512Hex(data.data(), length)) << "length " << length;
  }
}
#endif

}  // namespace
}  // namespace vzn
