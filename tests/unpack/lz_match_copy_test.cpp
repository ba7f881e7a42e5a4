#include "unpack/lz_match_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTo = 64;

// Distinct bytes, so that a byte read from the wrong place shows.
Bytes Numbered(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
  return bytes;
}

// What the format defines: one byte after the other, each read after the
// ones before it were written.
void CopyByteByByte(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
}

// Every short distance (a repeated pattern), distances around a word, and
// lengths across the word and half-word thresholds; the bytes around the
// destination must stay as they were.
TEST(LzMatchCopyTest, GivesTheBytesOfAByteByByteCopy) {
  for (uint32_t distance = 1; distance <= 20; ++distance) {
    for (uint32_t length = 0; length <= 40; ++length) {
      SCOPED_TRACE(::testing::Message() << "distance " << distance << " length " << length);
      Bytes expected = Numbered(kTo + 64);
      Bytes actual = expected;
      CopyByteByByte(expected.data() + kTo, expected.data() + kTo - distance, length);
      CopyMatchInWindow(actual.data() + kTo, actual.data() + kTo - distance, length);
      ASSERT_EQ(actual, expected);
    }
  }
}

// A source that wrapped around the window's end lies ahead of the
// destination, near it or overlapping it; a distance of a whole window
// copies the destination onto itself.
TEST(LzMatchCopyTest, SourceAheadOrOnTheDestination) {
  for (uint32_t ahead = 0; ahead <= 20; ++ahead) {
    for (uint32_t length = 0; length <= 40; ++length) {
      SCOPED_TRACE(::testing::Message() << "ahead " << ahead << " length " << length);
      Bytes expected = Numbered(kTo + 128);
      Bytes actual = expected;
      CopyByteByByte(expected.data() + kTo, expected.data() + kTo + ahead, length);
      CopyMatchInWindow(actual.data() + kTo, actual.data() + kTo + ahead, length);
      ASSERT_EQ(actual, expected);
    }
  }
}

// From a word back on, the overrunning copy gives the bytes of a
// byte-by-byte copy, and changes nothing beyond its allowance.
TEST(LzMatchCopyTest, OverrunningCopyGivesTheBytesOfAByteByByteCopy) {
  for (uint32_t distance = lz_copy::WORD_BYTES; distance <= 40; ++distance) {
    for (uint32_t length = 0; length <= 40; ++length) {
      SCOPED_TRACE(::testing::Message() << "distance " << distance << " length " << length);
      Bytes expected = Numbered(kTo + 64);
      Bytes actual = expected;
      CopyByteByByte(expected.data() + kTo, expected.data() + kTo - distance, length);
      CopyMatchOverrunning(actual.data() + kTo, actual.data() + kTo - distance, length);
      const uint32_t end = kTo + length;
      ASSERT_TRUE(std::equal(actual.begin(), actual.begin() + end, expected.begin()));
      const uint32_t untouched = end + MATCH_COPY_OVERRUN;
      ASSERT_TRUE(std::equal(actual.begin() + untouched, actual.end(), expected.begin() + untouched));
    }
  }
}

}  // namespace
}  // namespace vzn
