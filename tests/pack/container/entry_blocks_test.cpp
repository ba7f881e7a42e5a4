/*
 * Builds container blocks in memory and compares their bytes with the expected layout. File and
 * directory entries come back as finished blocks whose first two bytes hold a check, which is
 * recomputed over the whole block; extension blocks come back as a type and a body without the
 * common header. Fixed numeric offsets pin the layout, so moving a field fails here.
 */
#include "pack/container/entry_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "pack/container/block_format.h"
#include "pack/container/block_framing.h"
#include "pack/le_bytes.h"

namespace vzn {
namespace {

uint16_t StoredCheck(const std::string& block) { return static_cast<uint16_t>(GetLe(block, 0, 2)); }

uint16_t ComputedCheck(const std::string& block) {
  return HeaderCheck(reinterpret_cast<const uint8_t*>(block.data()),
                     static_cast<uint32_t>(block.size()));
}

TEST(FileEntryBlock, TakesSizesAbove4GiBOnlyInTheWideLayout) {
  const uint64_t big = 0x123456789ull;
  // 0xFFFFFFFF is the largest size that still fits the narrow layout; a single larger size is
  // enough to need the wide one.
  const struct {
    uint64_t packed, unpacked;
    bool wide, accepted;
  } cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu, false, true},
      {big, 1, false, false},
      {1, big, false, false},
      {big, big + 1, true, true},
  };
  for (const auto& c : cases) {
    FileBlockFields fields;
    fields.flags = c.wide ? ENTRY_LARGE_SIZES : 0;
    fields.packedSize = c.packed;
    fields.unpackedSize = c.unpacked;
    fields.name = "f";
    std::string block, error;
    EXPECT_EQ(NeedsWideSizes(c.packed, c.unpacked),
              c.packed > 0xFFFFFFFFu || c.unpacked > 0xFFFFFFFFu);
    ASSERT_EQ(FileEntryBlock(fields, &block, &error), c.accepted) << c.packed << " " << c.unpacked;
    if (!c.accepted) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    const uint32_t nameOffset =
        c.wide ? FILE_BLOCK_WIDE_NAME_OFFSET : FILE_BLOCK_NARROW_NAME_OFFSET;
    // The one-byte name ends the block, which also bounds the reads below.
    ASSERT_EQ(block.size(), nameOffset + 1);
    // Low halves keep their place in both layouts: 0x123456789 gives 0x23456789 here and 1 in the
    // high half at 33.
    EXPECT_EQ(GetLe(block, 25, 4), c.packed & 0xFFFFFFFFu);
    EXPECT_EQ(GetLe(block, 29, 4), c.unpacked & 0xFFFFFFFFu);
    if (c.wide) {
      EXPECT_EQ(GetLe(block, 33, 4), c.packed >> 32);
      EXPECT_EQ(GetLe(block, 37, 4), c.unpacked >> 32);
    }
    EXPECT_EQ(GetLe(block, nameOffset - 2, 2), 1u);
    EXPECT_EQ(StoredCheck(block), ComputedCheck(block));
  }
}

TEST(FileEntryBlock, RefusesANameThatOverflowsTheBlock) {
  FileBlockFields fields;
  // Fills the block to exactly 0xFFFF bytes, so one more name byte must be refused.
  fields.name.assign(0xFFFF - FILE_BLOCK_NARROW_NAME_OFFSET, 'n');
  std::string block, error;
  EXPECT_TRUE(FileEntryBlock(fields, &block, &error)) << error;
  EXPECT_EQ(block.size(), 0xFFFFu);
  fields.name += 'n';
  EXPECT_FALSE(FileEntryBlock(fields, &block, &error));
}

TEST(DirectoryEntryBlock, HoldsAttributesAndName) {
  std::string block, error;
  ASSERT_TRUE(DirectoryEntryBlock(ENTRY_OEM_NAME, ATTRIBUTE_DIRECTORY, "Enu", &block, &error));
  // The literal is split because \x00 would otherwise absorb the E as a hex digit, and the
  // explicit length keeps the embedded zeros. The size field, 0x0010, counts these 14 bytes plus
  // the two check bytes.
  const std::string expected(
      "\x56\x40\x00\x10\x00\x10\x00\x00\x00\x03\x00"
      "Enu",
      14);
  EXPECT_EQ(block.substr(2), expected);
  EXPECT_EQ(StoredCheck(block), ComputedCheck(block));
}

TEST(ExtensionBlocks, ExtendedTimesFollowTheTag) {
  const RawBlock raw = ExtendedTimesBlock({0x0102030405060708ull, 2, 0x00FF000000000001ull});
  EXPECT_EQ(raw.type, BLOCK_EXTENSION);
  // The body starts at block offset 7, so block offset 11 is body offset 4, right after the tag.
  ASSERT_EQ(BLOCK_HEADER_SIZE + raw.body.size(), EXTENDED_TIMES_BLOCK_SIZE);
  EXPECT_EQ(raw.body.substr(0, 4), "PHVZ");
  // Offsets in the block: creation 11, last access 19, last write 27.
  EXPECT_EQ(GetLe(raw.body, 11 - 7, 8), 0x0102030405060708ull);
  EXPECT_EQ(GetLe(raw.body, 19 - 7, 8), 2u);
  EXPECT_EQ(GetLe(raw.body, 27 - 7, 8), 0x00FF000000000001ull);
  EXPECT_EQ(ExtensionBlock("DSVZ", "xy").body, "DSVZxy");
}

}  // namespace
}  // namespace vzn
