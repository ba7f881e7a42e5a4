#include "pack/encode/word_packer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vzn
