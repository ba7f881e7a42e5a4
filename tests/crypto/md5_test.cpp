/*
 * Tests MD5 in two forms: the streaming context, driven through init, update and final by Md5Hex,
 * and the one-shot call wrapped by OneShotHex. Fixed vectors anchor both, and the streaming form
 * then serves as the reference for the one-shot limits and for input cut into random pieces. Other
 * tests look inside the context, at the carry of its bit count and at its state after the final
 * step. Builds with oracles also compare against OpenSSL.
 */
#include "crypto/md5.h"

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

std::string Md5Hex(const void* data, size_t length) {
  Md5Context context;
  Md5Init(context);
  Md5Update(context, data, static_cast<uint32_t>(length));
  uint8_t digest[16];
  Md5Final(digest, context);
  return Hex(digest, sizeof digest);
}

// The length stays signed here, unlike in Md5Hex, so that a negative one can reach Md5Digest.
std::string OneShotHex(const void* data, int32_t length) {
  uint8_t digest[16];
  Md5Digest(data, length, digest);
  return Hex(digest, sizeof digest);
}

constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

TEST(Md5, PublishedTestSuite) {
  struct Case {
    const char* message;
    const char* digest;
  };
  const Case cases[] = {
      {"", kEmptyDigest},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digest, Md5Hex(c.message, std::strlen(c.message))) << '"' << c.message << '"';
    EXPECT_EQ(c.digest, OneShotHex(c.message, static_cast<int32_t>(std::strlen(c.message))))
        << '"' << c.message << '"';
  }
}

TEST(Md5, OneShotEdgeRules) {
  const std::vector<uint8_t> data = RandomBytes(1000, 1);
  EXPECT_EQ(kEmptyDigest, OneShotHex(data.data(), 0));
  EXPECT_EQ(kEmptyDigest, OneShotHex(data.data(), -5));  // a negative length counts as none
  EXPECT_EQ(kEmptyDigest, OneShotHex(nullptr, 10));      // so does missing data
  // The work buffer holds 276 bytes; anything beyond is not hashed.
  EXPECT_EQ(Md5Hex(data.data(), 275), OneShotHex(data.data(), 275));
  EXPECT_EQ(Md5Hex(data.data(), 276), OneShotHex(data.data(), 276));
  // 277 is the first length past the buffer: its last byte is dropped, so the digest is that of
  // the first 276 bytes.
  EXPECT_EQ(Md5Hex(data.data(), 276), OneShotHex(data.data(), 277));
  EXPECT_EQ(Md5Hex(data.data(), 276), OneShotHex(data.data(), 1000));
}

TEST(Md5, PiecesOfAnySizeGiveTheSameDigest) {
  const std::vector<uint8_t> data = RandomBytes(3000, 2);
  const std::string whole = Md5Hex(data.data(), data.size());
  std::mt19937 generator(3);
  for (int round = 0; round < 100; ++round) {
    // Odd rounds draw pieces of up to 199 bytes, which can span several 64-byte blocks; even
    // rounds stop at 69, so many pieces only fill part of a block. The generator runs on across
    // rounds, giving each its own cuts.
    const std::string pieces = testing_bytes::HexInPieces<Md5Context, 16, Md5Init, Md5Update, Md5Final>(
        data, generator, round % 2 ? 200 : 70);
    ASSERT_EQ(whole, pieces) << "round " << round;
  }
}

TEST(Md5, BitCountCarriesIntoTheHighWord) {
  Md5Context context;
  Md5Init(context);
  context.bitCountLow = 0xFFFFFE00;  // 8,388,607 whole blocks absorbed
  const std::vector<uint8_t> data = RandomBytes(100, 4);
  Md5Update(context, data.data(), 100);
  EXPECT_EQ(1u, context.bitCountHigh);
  // The 100 bytes add 800 bits to a count 512 short of 2^32, so the low word wraps to 288 and the
  // high word takes the carry of one.
  EXPECT_EQ(0xFFFFFE00u + 800u, context.bitCountLow);
}

// The whole context is compared with a zeroed one, so neither chaining state, bit count nor
// buffered message bytes may outlive Md5Final.
TEST(Md5, FinalWipesTheContext) {
  Md5Context context;
  Md5Init(context);
  Md5Update(context, "secret", 6);
  uint8_t digest[16];
  Md5Final(digest, context);
  const Md5Context zero = {};
  EXPECT_EQ(0, std::memcmp(&zero, &context, sizeof context));
}

#if VZN_HAVE_ORACLES
TEST(Md5, EqualsOpenSsl) {
  const std::vector<uint8_t> data = RandomBytes(20000, 5);
  std::mt19937 generator(6);
  for (int round = 0; round < 600; ++round) {
    // Every length around the padding boundaries, then random ones.
    const size_t length = round < 200 ? round : generator() % data.size();
    unsigned char expected[16];
    unsigned int size = 0;
    // Any prefix of the one random buffer serves as a message, so only the length changes from
    // round to round.
    ASSERT_EQ(1, EVP_Digest(data.data(), length, expected, &size, EVP_md5(), nullptr));
    ASSERT_EQ(Hex(expected, size), Md5Hex(data.data(), length)) << "length " << length;
  }
}
#endif

}  // namespace
}  // namespace vzn
