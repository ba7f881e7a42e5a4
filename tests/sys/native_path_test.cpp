/*
 * Checks the change between the backslash form of paths and the system's slash form, on systems
 * other than Windows.
 */
#include "sys/native_path.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

#ifndef _WIN32
TEST(NativePathTest, ToSystemPathTurnsBackslashesAndRefusesDrives) {
  struct Case {
    const char* path;
    size_t capacity;
    const char* expected;  // null: refused
  };
  // The capacity counts the NUL, so "abc" fits 4 bytes but not 3. Only a letter before the colon
  // makes a drive, which is why "1:b" passes.
  const Case cases[] = {
      {"\\tmp\\x", 272, "/tmp/x"}, {"rel\\a\\", 272, "rel/a/"}, {"1:b", 272, "1:b"},
      {"abc", 4, "abc"},           {"abc", 3, nullptr},         {"C:\\x", 272, nullptr},
      {"c:x", 272, nullptr},       {"Z:", 272, nullptr},
  };
  for (const Case& c : cases) {
    char out[272];
    const bool ok = ToSystemPath(c.path, out, c.capacity);
    EXPECT_EQ(ok, c.expected != nullptr) << c.path;
    if (ok) {
      EXPECT_STREQ(out, c.expected);
    }
  }
}

TEST(NativePathTest, FromSystemPathGivesTheEngineForm) {
  // An array, not a pointer to a literal, because the path is rewritten in place.
  char path[] = "/home/a b/c";
  FromSystemPath(path);
  EXPECT_STREQ(path, "\\home\\a b\\c");
}
#endif

}  // namespace
}  // namespace vzn
