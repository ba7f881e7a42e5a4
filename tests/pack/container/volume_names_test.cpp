/*
 * Checks how a further volume's name comes from the first volume's path, and where a path gets too
 * long. Counter 0 keeps the name; higher ones replace the extension with at least three digits.
 */
#include "pack/container/volume_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

TEST(VolumeNames, FollowTheCounterRule) {
  // Only a dot in the last path component starts an extension: my.dir stays whole, and set.tar.vzn
  // loses just .vzn.
  const struct {
    const char* first;
    uint32_t counter;
    const char* expected;
  } cases[] = {
      {"setup.exe", 0, "setup.exe"},
      {"setup.exe", 1, "setup.001"},
      {"setup.exe", 2, "setup.002"},
      {"setup.exe", 9, "setup.009"},
      {"setup.exe", 10, "setup.010"},
      {"setup.exe", 99, "setup.099"},
      {"setup.exe", 100, "setup.100"},
      {"setup.exe", 1000, "setup.1000"},
      {"archive", 1, "archive.001"},
      {"C:\\my.dir\\archive", 1, "C:\\my.dir\\archive.001"},
      {"C:\\out\\set.tar.vzn", 3, "C:\\out\\set.tar.003"},
      {"D:name", 1, "D:name.001"},
  };
  for (const auto& c : cases) {
    std::string name;
    ASSERT_TRUE(VolumeName(c.first, c.counter, &name)) << c.first << " " << c.counter;
    EXPECT_EQ(name, c.expected) << c.first << " " << c.counter;
  }
}

TEST(VolumeNames, RefuseAPathBeyondThePathBuffer) {
  const std::string folder = "C:\\" + std::string(262, 'f') + "\\";  // 266 characters
  std::string name;
  // The limit applies to the result: a.exe becomes a.001, no longer than before, while ab grows by
  // four characters.
  EXPECT_TRUE(VolumeName(folder + "a.exe", 1, &name));  // 271 characters
  EXPECT_EQ(name.size(), 271u);
  EXPECT_FALSE(VolumeName(folder + "ab", 1, &name));  // 272 characters
}

}  // namespace
}  // namespace vzn
