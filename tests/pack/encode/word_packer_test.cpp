#include "pack/encode/word_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pack/encode/bit_writer.h"

namespace vzn {
namespace {

// The same writes give BitWriter's bytes, across the buffer's growth steps
// and for every width from 0 to 32, whether the last word is full or not.
TEST(WordPackerTest, WritesWhatBitWriterWrites) {
  for (uint32_t writes : {0u, 1u, 7u, 200000u}) {
    SCOPED_TRACE(writes);
    std::mt19937 random(writes);
    WordPacker packer;
    BitWriter writer;
    for (uint32_t i = 0; i < writes; ++i) {
      const uint32_t n = random() % 33;
      const uint32_t value = random();  // bits above n must be left out
      packer.WriteBits(value, n);
      writer.WriteBits(value, n);
    }
    EXPECT_EQ(packer.Finish(), writer.Finish());
    EXPECT_TRUE(packer.Finish().empty()) << "a finished packer starts empty";
  }
}

// A BitWriter's stream taken over by its bit count lands where its bits
// would have: after any number of bits already packed, for counts that end
// inside a word, on a word's end and just after it.
TEST(WordPackerTest, TakesOverABitWritersStream) {
  for (uint32_t before : {0u, 5u, 32u}) {
    for (uint32_t count : {0u, 1u, 31u, 32u, 33u, 100u}) {
      SCOPED_TRACE(testing::Message() << before << " bits before, " << count << " taken over");
      std::mt19937 random(before * 101 + count);
      WordPacker packer;
      BitWriter direct, taken;
      packer.WriteBits(0x5A5A5A5A, before);
      direct.WriteBits(0x5A5A5A5A, before);
      for (uint32_t left = count; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, random() % 32 + 1);
        const uint32_t value = random();
        taken.WriteBits(value, n);
        direct.WriteBits(value, n);
        left -= n;
      }
      const uint64_t takenBits = taken.BitCount();
      packer.WriteStream(taken.Finish(), takenBits);
      packer.WriteBits(3, 2);
      direct.WriteBits(3, 2);
      EXPECT_EQ(packer.Finish(), direct.Finish());
    }
  }
}

}  // namespace
}  // namespace vzn
