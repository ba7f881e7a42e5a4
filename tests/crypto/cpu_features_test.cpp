/*
 * Checks that the portable paths are forced only when the setting is exactly 1. The first test
 * passes settings straight to UsableCpuFeatures, and the second asks the processor queries under
 * the real environment variable.
 */
#include "crypto/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vzn {
namespace {

TEST(CpuFeatures, OnlyTheSwitchSetTo1LeavesThePortablePaths) {
  // All features start as present, so a false in the result can only come from the setting.
  const CpuFeatures all = {true, true, true};
  const struct {
    const char* setting;
    bool portable;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"yes", false}, {"10", false}, {"1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "(not set)" : c.setting);
    const CpuFeatures usable = UsableCpuFeatures(all, c.setting);
    EXPECT_EQ(usable.clmul, !c.portable);
    EXPECT_EQ(usable.sha, !c.portable);
    EXPECT_EQ(usable.aes, !c.portable);
  }
}

// The test script runs the suites once more with the switch set.
TEST(CpuFeatures, TheSwitchReachesEveryPrimitive) {
  const char* setting = std::getenv("VZN_FORCE_PORTABLE");
  if (setting == nullptr || std::strcmp(setting, "1") != 0) GTEST_SKIP() << "VZN_FORCE_PORTABLE is not 1";
  EXPECT_FALSE(CpuHasClmul());
  EXPECT_FALSE(CpuHasSha());
  EXPECT_FALSE(CpuHasAes());
}

}  // namespace
}  // namespace vzn
