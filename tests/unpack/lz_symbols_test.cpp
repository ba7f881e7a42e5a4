/*
 * Checks the table that splits match distances into slots, each with a base and a number of extra
 * bits, for several dictionary sizes. One test walks whole tables for gaps and overlaps, and the
 * other pins single rows where the extra bits change or stop growing.
 */
#include "unpack/lz_symbols.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vzn {
namespace {

// Sizes below 1 MiB get the same 48 slots as 1 MiB. The last slot ends at the covered size: 983040
// + 2^16 = 1048576.
TEST(LzSymbolsTest, DistanceSlotsFollowTheWindowSize) {
  struct Case {
    uint32_t dictionarySize;
    uint32_t slots;
    uint32_t lastBase;
    uint32_t lastExtraBits;
  };
  const Case cases[] = {
      {32u << 10, 48, 983040, 16},
      {1u << 20, 48, 983040, 16},
      {2u << 20, 50, 1966080, 17},
      {4u << 20, 52, 3932160, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionarySize);
    lz::DistanceSlots slots;
    lz::BuildDistanceSlots(c.dictionarySize, &slots);
    ASSERT_EQ(slots.count, c.slots);
    EXPECT_EQ(slots.base[c.slots - 1], c.lastBase);
    EXPECT_EQ(slots.extraBits[c.slots - 1], c.lastExtraBits);
    // Distance = base + extra + 1: the slots tile 1 .. 2^(K + 4) without a gap.
    uint32_t next = 0;
    for (uint32_t slot = 0; slot < slots.count; ++slot) {
      EXPECT_EQ(slots.base[slot], next) << "slot " << slot;
      next = slots.base[slot] + (1u << slots.extraBits[slot]);
    }
    EXPECT_EQ(next, c.dictionarySize < (1u << 20) ? 1u << 20 : c.dictionarySize);
  }
}

// At 1 MiB the extra bits stay at 16 from slot 35 to 36, whereas at 2 MiB slot 36 already has 17.
TEST(LzSymbolsTest, DistanceSlotRows) {
  struct Row {
    uint32_t dictionarySize;
    uint32_t slot;
    uint32_t base;
    uint32_t extraBits;
  };
  const Row rows[] = {
      {1u << 20, 0, 0, 0},      {1u << 20, 3, 3, 0},     {1u << 20, 4, 4, 1},
      {1u << 20, 5, 6, 1},      {1u << 20, 35, 196608, 16}, {1u << 20, 36, 262144, 16},
      {2u << 20, 36, 262144, 17}, {2u << 20, 38, 524288, 17}, {4u << 20, 40, 1048576, 18},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.dictionarySize << " slot " << r.slot);
    lz::DistanceSlots slots;
    lz::BuildDistanceSlots(r.dictionarySize, &slots);
    EXPECT_EQ(slots.base[r.slot], r.base);
    EXPECT_EQ(slots.extraBits[r.slot], r.extraBits);
  }
}

}  // namespace
}  // namespace vzn
