/*
 * Checks the running CRC-32 register against a bitwise reference, the portable path and zlib.
 * Crc32Update takes the register and returns it without the final complement, so a result can be
 * fed back in with the next piece, and comparison with published or zlib values needs a ~. The
 * random lengths and offsets come from generators with fixed seeds, so a failing round repeats.
 */
#include "crypto/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "crypto/cpu_features.h"
#include "crypto/crc32_internal.h"
#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
#include <zlib.h>
#endif

namespace vzn {
namespace {

using testing_bytes::RandomBytes;

constexpr uint32_t kSeed = 0xFFFFFFFF;

// The byte rule itself, one shift-and-xor step per bit: independent of the table.
uint32_t BitwiseCrc(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // The register moves right, lowest bit first, so the polynomial is in its bit-reversed form
    // and each byte enters at the low end.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320 : 0);
  }
  return crc;
}

TEST(Crc32, CheckValueIsTheComplementOfThePublishedOne) {
  const char* text = "123456789";
  const uint32_t crc = Crc32Update(kSeed, text, 9);
  EXPECT_EQ(0x340BC6D9u, crc);
  EXPECT_EQ(0xCBF43926u, ~crc);
  EXPECT_EQ(0xC6D9u, crc & 0xFFFF);  // what a header block with this content stores
}

TEST(Crc32, EdgeRules) {
  const uint8_t byte = 0x5A;
  EXPECT_EQ(0u, Crc32Update(kSeed, nullptr, 0));
  // A null pointer gives 0 whatever the register or length, while a length of 0 with real data
  // returns the register as it was.
  EXPECT_EQ(0u, Crc32Update(0x12345678, nullptr, 100));
  EXPECT_EQ(0x12345678u, Crc32Update(0x12345678, &byte, 0));
  EXPECT_EQ(kSeed, Crc32Update(kSeed, &byte, 0));  // an empty entry keeps the seed
}

TEST(Crc32, MatchesTheBitwiseRuleForEveryShortLengthAndOffset) {
  const std::vector<uint8_t> data = RandomBytes(300, 1);
  for (size_t offset = 0; offset < 16; ++offset) {
    // Steps by one up to length 16 and then by growing amounts, 16 to 18 and 32 to 35, so the
    // short lengths are covered densely.
    for (size_t length = 0; length + offset <= data.size(); length += 1 + length / 16) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " length " << length);
      const uint32_t crc = 0x9E3779B9u * static_cast<uint32_t>(length + 1);
      EXPECT_EQ(BitwiseCrc(crc, data.data() + offset, length),
                Crc32Update(crc, data.data() + offset, static_cast<uint32_t>(length)));
    }
  }
}

TEST(Crc32, PiecesAtAnyPointsGiveTheSameRegister) {
  const std::vector<uint8_t> data = RandomBytes(5000, 2);
  const uint32_t whole = Crc32Update(kSeed, data.data(), static_cast<uint32_t>(data.size()));
  std::mt19937 generator(3);
  for (int round = 0; round < 200; ++round) {
    uint32_t crc = kSeed;
    size_t position = 0;
    while (position < data.size()) {
      // Mostly short pieces, so that splits land on odd addresses and inside words.
      const size_t piece = std::min<size_t>(data.size() - position, generator() % (round % 2 ? 300 : 17));
      crc = Crc32Update(crc, data.data() + position, static_cast<uint32_t>(piece));
      position += piece;
    }
    ASSERT_EQ(whole, crc) << "round " << round;
  }
}

TEST(Crc32, FastPathMatchesThePortableOne) {
  // Without the instruction this comparison would prove nothing about the fast path.
  if (!CpuHasClmul()) GTEST_SKIP() << "no carry-less multiplication on this processor";
  const std::vector<uint8_t> data = RandomBytes(70000, 4);
  std::mt19937 generator(5);
  for (int round = 0; round < 2000; ++round) {
    const size_t offset = generator() % 64;
    // Around the fold thresholds most of the time, up to a 64 KiB piece otherwise.
    const size_t length = round % 4 ? generator() % 300 : generator() % (data.size() - offset);
    const uint32_t crc = static_cast<uint32_t>(generator());
    const uint8_t* start = data.data() + offset;
    ASSERT_EQ(Crc32UpdatePortable(crc, start, static_cast<uint32_t>(length)),
              Crc32Update(crc, start, static_cast<uint32_t>(length)))
        << "offset " << offset << " length " << length;
  }
}

TEST(Crc32, FastPathHandlesExtremeRegisterAndData) {
  if (!CpuHasClmul()) GTEST_SKIP() << "no carry-less multiplication on this processor";
  const uint8_t pattern[3] = {0x00, 0xFF, 0x80};
  for (uint8_t fill : pattern) {
    // The 15 extra bytes leave a tail that does not fill a 16-byte block.
    std::vector<uint8_t> data(4096 + 15, fill);
    for (uint32_t crc : {0u, kSeed, 0x80000000u, 1u}) {
      EXPECT_EQ(Crc32UpdatePortable(crc, data.data(), static_cast<uint32_t>(data.size())),
                Crc32Update(crc, data.data(), static_cast<uint32_t>(data.size())))
          << "fill " << int(fill) << " crc " << crc;
    }
  }
}

#if VZN_HAVE_ORACLES
TEST(Crc32, EqualsTheComplementOfZlib) {
  const std::vector<uint8_t> data = RandomBytes(200000, 6);
  std::mt19937 generator(7);
  for (int round = 0; round < 500; ++round) {
    const size_t offset = generator() % 16;
    const size_t length = generator() % (round % 2 ? 1000 : data.size() - offset);
    const uint8_t* start = data.data() + offset;
    // zlib complements the register on the way in and out, so its start value 0 is kSeed here, and
    // its result is the complement of ours.
    const uLong expected = crc32(0L, start, static_cast<uInt>(length));
    ASSERT_EQ(static_cast<uint32_t>(expected), ~Crc32Update(kSeed, start, static_cast<uint32_t>(length)))
        << "offset " << offset << " length " << length;
  }
}
#endif

}  // namespace
}  // namespace vzn
