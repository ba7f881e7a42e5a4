#include "sys/randomness.h"

#include <gtest/gtest.h>

#include <vector>

namespace vzn {
namespace {

TEST(RandomTest, SystemRandomBytesFillWholeBuffers) {
  std::vector<unsigned char> a(1 << 20, 0);
  std::vector<unsigned char> b(64, 0);
  ASSERT_TRUE(SystemRandomBytes(a.data(), a.size()));
  ASSERT_TRUE(SystemRandomBytes(b.data(), b.size()));
  EXPECT_NE(std::vector<unsigned char>(a.begin(), a.begin() + 64), b);
  // Zero bytes at the end would show a short fill: 4096 of them by chance is
  // beyond belief.
  size_t zeros = 0;
  for (size_t i = a.size() - 4096; i < a.size(); ++i) zeros += a[i] == 0;
  EXPECT_LT(zeros, 4096u);
  EXPECT_TRUE(SystemRandomBytes(nullptr, 0));
}

}  // namespace
}  // namespace vzn
