#include "unpack/call_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "crypto/byte_order.h"

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kCall = 0xE8;
constexpr uint32_t kScanned = 256;  // the shortest chunk that is scanned
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// A chunk of zeros with one call at offset `at` and its operand.
Bytes ChunkWithCall(uint32_t count, uint32_t at, int32_t operand) {
  Bytes chunk(count, 0);
  chunk[at] = kCall;
  StoreLe32(chunk.data() + at + 1, uint32_t(operand));
  return chunk;
}

int32_t OperandAt(const Bytes& chunk, uint32_t at) { return int32_t(LoadLe32(chunk.data() + at + 1)); }

// The operand of a call at position p of the entry, as DecodeCalls leaves it.
int32_t DecodeOne(int32_t stored, uint32_t p, uint32_t size) {
  uint8_t chunk[kScanned] = {kCall};
  StoreLe32(chunk + 1, uint32_t(stored));
  uint32_t position = p;
  DecodeCalls(chunk, kScanned, &position, size);
  return int32_t(LoadLe32(chunk + 1));
}

TEST(CallFilterTest, DecodesEachRegionOfOperands) {
  struct Case {
    int32_t stored;
    uint32_t p;
    uint32_t size;
    int32_t decoded;
  };
  const Case cases[] = {
      {100, 10, 1000, 90},              // 0 < x < S: made relative to p
      {1, 0, 1000, 1},
      {999, 1000, 1000, 999 - 1000},
      {1000, 10, 1000, 1000},           // x = S is left alone
      {0, 10, 1000, 0},                 // so is 0
      {-5, 10, 1000, -5 + 1000},        // -p < x < 0: made absolute
      {-9, 10, 1000, -9 + 1000},
      {-10, 10, 1000, -10},             // -x = p is left alone
      {-1, 0, 1000, -1},
      {kMax, 10, uint32_t(kMax), kMax},  // never changed
      {kMin, uint32_t(kMax), 1000, kMin},
      {5, 0x80000000u, 1000, int32_t(5u - 0x80000000u)},  // p wraps negative
      {-5, 0x80000000u, 1000, -5},
      {5, 10, 0x80000000u, 5},          // a size of 2^31 or more is negative: no first region
      {-5, 10, 0x80000000u, int32_t(uint32_t(-5) + 0x80000000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.stored << " p " << c.p << " S " << c.size);
    EXPECT_EQ(DecodeOne(c.stored, c.p, c.size), c.decoded);
  }
}

TEST(CallFilterTest, ScansChunksOfEnoughBytesUpToTheirLastSeven) {
  struct Case {
    uint32_t count;
    uint32_t at;
    bool changed;
  };
  const Case cases[] = {
      {kScanned - 1, 0, false},  // short chunks pass unchanged
      {kScanned, 0, true},
      {kScanned, kScanned - 8, true},  // the last operand that fits with 3 bytes to spare
      {kScanned, kScanned - 7, false},
      {kScanned + 40, kScanned + 40 - 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << " at " << c.at);
    Bytes chunk(c.count, 0);
    chunk[c.at] = kCall;
    chunk[c.at + 1] = 50;  // the rest of the operand may run past the scan
    const Bytes before = chunk;
    uint32_t position = 7;
    DecodeCalls(chunk.data(), c.count, &position, 1000);
    EXPECT_EQ(position, 7 + c.count);
    EXPECT_EQ(chunk != before, c.changed);
    if (c.changed) {
      EXPECT_EQ(chunk[c.at + 1], uint8_t(50 - 7 - c.at));
    }
  }
}

TEST(CallFilterTest, SkipsTheOperandAndCountsPositionsOverChunks) {
  // Call, operand E8 00 00 00, then a call whose operand is in range.
  Bytes chunk(300, 0);
  chunk[20] = kCall;
  chunk[21] = kCall;
  chunk[25] = kCall;
  StoreLe32(chunk.data() + 26, 400);
  uint32_t position = 1000;
  DecodeCalls(chunk.data(), uint32_t(chunk.size()), &position, 2000);
  EXPECT_EQ(OperandAt(chunk, 20), 0xE8 - 1020);
  EXPECT_EQ(OperandAt(chunk, 25), 400 - 1025);
  EXPECT_EQ(position, 1300u);
}

// Any stored x that decodes to y is y + p (first region), y - S (second) or y
// itself (third); a band of small values checks that reasoning.
bool HasPreimage(int32_t y, uint32_t p, uint32_t size) {
  std::vector<int32_t> candidates = {int32_t(uint32_t(y) + p), int32_t(uint32_t(y) - size), y};
  for (int32_t x = -64; x <= 64; ++x) candidates.push_back(x);
  for (int32_t x : candidates) {
    if (DecodeOne(x, p, size) == y) return true;
  }
  return false;
}

TEST(CallFilterTest, EncodeIsUndoneByDecodeAndFailsOnlyWithoutPreimage) {
  const uint32_t sizes[] = {0, 1, 2, 7, 100, uint32_t(kMax), 0x80000000u, 0xFFFFFFF0u};
  const uint32_t positions[] = {0, 1, 2, 6, 99, 100, 101, uint32_t(kMax), 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t size : sizes) {
    for (uint32_t p : positions) {
      std::vector<int32_t> values = {kMin, kMin + 1, kMax, kMax - 1, int32_t(size - p), int32_t(size - p - 1),
                                     int32_t(0u - p), int32_t(1u - p), int32_t(size)};
      for (int32_t y = -60; y <= 60; ++y) values.push_back(y);
      for (int32_t y : values) {
        SCOPED_TRACE(::testing::Message() << "y " << y << " p " << p << " S " << size);
        Bytes chunk = ChunkWithCall(kScanned, 0, y);
        uint32_t position = p;
        const bool encoded = EncodeCalls(chunk.data(), kScanned, &position, size);
        EXPECT_EQ(encoded, HasPreimage(y, p, size));
        if (encoded) {
          EXPECT_EQ(position, p + kScanned);
          EXPECT_EQ(DecodeOne(OperandAt(chunk, 0), p, size), y);
        }
      }
    }
  }
}

TEST(CallFilterTest, WholeChunksSurviveEncodeThenDecode) {
  std::mt19937 random(17);
  int roundTrips = 0;
  for (int round = 0; round < 200; ++round) {
    const uint32_t count = 200 + random() % 600;
    Bytes plain(count);
    for (uint8_t& byte : plain) byte = random() % 4 == 0 ? kCall : uint8_t(random());
    const uint32_t start = random() % 3 == 0 ? random() : random() % 5000;
    const uint32_t size = random() % 2 == 0 ? 5000 + random() % 5000 : random();
    Bytes chunk = plain;
    uint32_t position = start;
    if (!EncodeCalls(chunk.data(), count, &position, size)) continue;
    ++roundTrips;
    uint32_t decodePosition = start;
    DecodeCalls(chunk.data(), count, &decodePosition, size);
    EXPECT_EQ(chunk, plain);
    EXPECT_EQ(decodePosition, position);
  }
  EXPECT_GT(roundTrips, 100);
}

}  // namespace
}  // namespace vzn
