#include "crypto/rsa_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

// With the exponent 1 the public step hands each block back unchanged, so
// padded blocks can be laid out by hand. The modulus is 2^bits - 1.
RsaPublicKey IdentityKey(uint32_t bits) {
  RsaPublicKey key{};
  key.bits[0] = uint8_t(bits);
  key.bits[1] = uint8_t(bits >> 8);
  std::fill(std::end(key.modulus) - bits / 8, std::end(key.modulus), 0xFF);
  key.exponent[sizeof key.exponent - 1] = 1;
  return key;
}

// 00 01 FF.. 00 data, length bytes in all.
Bytes Padded(uint32_t length, const Bytes& data) {
  Bytes block(length, 0xFF);
  block[0] = 0;
  block[1] = 1;
  block[length - data.size() - 1] = 0;
  std::copy(data.begin(), data.end(), block.end() - data.size());
  return block;
}

Bytes Counting(uint8_t first, size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(first + i);
  return bytes;
}

struct Outcome {
  int result;
  Bytes data;
};

Outcome Decrypt(const Bytes& input, const RsaPublicKey& key) {
  uint8_t output[3 * 117];
  uint32_t length = 12345;
  const int result = RsaDecryptChunks(input.data(), uint32_t(input.size()), output, length, key);
  return {result, Bytes(output, output + length)};
}

TEST(RsaChunksTest, JoinsWhatEachBlockYields) {
  const RsaPublicKey key = IdentityKey(1024);
  const Bytes a = Counting(1, 117), b = Counting(200, 30), c = Counting(90, 0);
  Bytes input = Padded(128, a);
  for (const Bytes& piece : {Padded(128, b), Padded(128, c)}) input.insert(input.end(), piece.begin(), piece.end());
  const Outcome outcome = Decrypt(input, key);
  EXPECT_EQ(outcome.result, 0);
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(outcome.data, expected);
}

// A 512-bit key takes a last piece of 64 bytes that is shorter than 128.
TEST(RsaChunksTest, TheLastPieceMayBeShort) {
  const Bytes data = Counting(7, 40);
  const Outcome outcome = Decrypt(Padded(64, data), IdentityKey(512));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.data, data);
}

// Whichever piece fails, nothing of the earlier ones is reported.
TEST(RsaChunksTest, AnyFailingPieceLeavesNothing) {
  const RsaPublicKey key = IdentityKey(1024);
  const Bytes good = Padded(128, Counting(1, 50));
  Bytes badPadding = good;
  badPadding[1] = 2;
  const Bytes notBelowModulus(128, 0xFF);
  for (const Bytes& bad : {badPadding, notBelowModulus}) {
    Bytes input = good;
    input.insert(input.end(), bad.begin(), bad.end());
    const Outcome outcome = Decrypt(input, key);
    EXPECT_EQ(outcome.result, RESULT_SIGNATURE_UNCHECKABLE);
    EXPECT_TRUE(outcome.data.empty());
  }
  // A piece longer than a 512-bit key's blocks.
  EXPECT_EQ(Decrypt(good, IdentityKey(512)).result, RESULT_SIGNATURE_UNCHECKABLE);
}

}  // namespace
}  // namespace vzn
