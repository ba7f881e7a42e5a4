/*
 * Checks the functions that read a block's leading fields (check, type, flags, size) and verify
 * its check value. Blocks with literal bytes serve as known answers, independent of the code under
 * test. One of them, the archive header, must also come out of the fixture's builder, which ties
 * the blocks built for other tests to the same layout.
 */
#include "archive/block_header.h"

#include <gtest/gtest.h>

#include "archive/block_fixture.h"

namespace vzn {
namespace {

using testing::Bytes;

// The 35 literal bytes and the 11 of the name make 46, the 0x2E in the size field at offset 5. A
// different name would also need a new size, name length (0x0B) and check.
const Bytes kFirstPayloadBlock = [] {
  Bytes block = {0x34, 0x0F, 0x44, 0x40, 0x07, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x14, 0x0B,
                 0x04, 0x90, 0x0E, 0xE0, 0xEF, 0x20, 0x00, 0x00, 0x00, 0xC1, 0x53, 0x87,
                 0x32, 0x60, 0x16, 0x00, 0x00, 0x0D, 0x40, 0x00, 0x00, 0x0B, 0x00};
  testing::Append(block, std::string("History.txt"));
  return block;
}();

const Bytes kPayloadArchiveHeader = {0xDC, 0xAF, 0x52, 0x04, 0x00, 0x19, 0x00, 0x2D, 0x76, 0x7A, 0x6E, 0x2D, 0x0B,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(BlockHeader, PublishedBlocksPassTheirCheckAndReadTheirFields) {
  struct Case {
    const Bytes* block;
    uint16_t check;
    uint8_t type;
    uint16_t flags;
  };
  const Bytes end = testing::EndBlock();
  for (const Case& c : {Case{&end, 0x2B3E, 'S', 0}, Case{&kPayloadArchiveHeader, 0xAFDC, 'R', 0x0004},
                        Case{&kFirstPayloadBlock, 0x0F34, 'D', 0x0740}}) {
    const Bytes& block = *c.block;
    EXPECT_TRUE(HeaderCheckMatches(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(BlockCheck(block.data()), c.check);
    EXPECT_EQ(BlockType(block.data()), c.type);
    EXPECT_EQ(BlockFlags(block.data()), c.flags);
    EXPECT_EQ(BlockSize(block.data()), block.size());
  }
}

TEST(BlockHeader, TheFixtureBuildsThePayloadArchiveHeader) {
  EXPECT_EQ(testing::ArchiveHeader(0x0004), kPayloadArchiveHeader);
}

TEST(BlockHeader, AnyChangedByteAfterTheCheckFailsIt) {
  // Starts at 2 because bytes 0 and 1 hold the check itself, which does not cover them.
  for (size_t i = 2; i < kFirstPayloadBlock.size(); ++i) {
    Bytes block = kFirstPayloadBlock;
    block[i] ^= 0x01;
    EXPECT_FALSE(HeaderCheckMatches(block.data(), static_cast<uint32_t>(block.size()))) << "byte " << i;
  }
}

TEST(BlockHeader, SizesBelowAHeaderNeverMatch) {
  const Bytes end = testing::EndBlock();
  // The end block is valid at its full length, so only the size argument can cause the refusal.
  for (uint32_t size = 0; size < BLOCK_HEADER_SIZE; ++size) EXPECT_FALSE(HeaderCheckMatches(end.data(), size));
}

TEST(BlockHeader, SixtyFourBitFieldsAreLittleEndianAtAnyAlignment) {
  // The leading 0xFF puts the 64-bit field at offset 1 and must not show up in the result.
  const uint8_t bytes[] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(LoadField64(bytes + 1), 0x8807060504030201ull);
  EXPECT_EQ(LoadField16(bytes + 7), 0x8807);
}

}  // namespace
}  // namespace vzn
