#include "ui/window_geometry.h"

#include <gtest/gtest.h>

namespace vzn {
namespace {

TEST(WindowGeometryTest, CentredOverTheReferenceAndKeptOnTheScreen) {
  const struct {
    int32_t referenceStart, referenceExtent, windowExtent, screenExtent, start;
  } cases[] = {
      {0, 1024, 400, 1024, 312},    // over the desktop
      {100, 301, 200, 1024, 150},   // an odd difference truncates
      {500, 100, 301, 1024, 400},   // (100 - 301) / 2 truncates toward zero: -100, not -101
      {900, 300, 200, 1024, 824},   // would run off the right edge
      {-300, 200, 100, 1024, 0},    // a reference left of the screen
      {0, 500, 1200, 1024, 0},      // wider than the screen: starts at its edge
  };
  for (const auto& c : cases)
    EXPECT_EQ(CentredStart(c.referenceStart, c.referenceExtent, c.windowExtent, c.screenExtent), c.start)
        << c.referenceStart << " " << c.referenceExtent << " " << c.windowExtent;
}

TEST(WindowGeometryTest, TheBarEndsAtPercentOfTheInnerRightCoordinate) {
  const struct {
    int32_t percent, innerRight, split;
  } cases[] = {
      {0, 298, 0}, {100, 298, 298}, {50, 298, 149}, {33, 298, 98}, {1, 99, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressSplit(c.percent, c.innerRight), c.split) << c.percent;
}

}  // namespace
}  // namespace vzn
