#include "unpack/stereo_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vzn {
namespace {

TEST(StereoModeTest, JoinsAsTheModeSays) {
  struct Case {
    uint32_t mode;
    int32_t x, y;
    int32_t first, second;
  };
  const Case cases[] = {
      {0, 10, 3, 10, 3},
      {3, 10, 3, 10, 3},
      {1, 10, 3, 8, -2},   // second = 3 - 5; first = 10 + second
      {2, 10, 3, 9, -2},   // first = 10 + (-2 >> 1)
      {1, -7, 0, -3, 4},   // -7 >> 1 is -4: the shifts round down
      {2, -7, 0, -5, 4},
      {2, 5, -1, 3, -3},   // -3 >> 1 is -2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " x " << c.x << " y " << c.y);
    int32_t first, second;
    JoinChannels(c.mode, c.x, c.y, &first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

// Any 32-bit pair, extremes included: splitting inverts joining, and the
// sums wrap without a trap under the sanitizers.
TEST(StereoModeTest, SplitInvertsJoin) {
  std::mt19937 random(9);
  for (uint32_t mode = 0; mode < STEREO_MODE_COUNT; ++mode) {
    SCOPED_TRACE(mode);
    for (int i = 0; i < 2000; ++i) {
      const int32_t x = i < 4 ? (i % 2 ? INT32_MAX : INT32_MIN) : int32_t(random());
      const int32_t y = i < 4 ? (i / 2 ? INT32_MAX : INT32_MIN) : int32_t(random());
      int32_t first, second, x2, y2;
      JoinChannels(mode, x, y, &first, &second);
      SplitChannels(mode, first, second, &x2, &y2);
      ASSERT_EQ(x2, x);
      ASSERT_EQ(y2, y);
    }
  }
}

}  // namespace
}  // namespace vzn
