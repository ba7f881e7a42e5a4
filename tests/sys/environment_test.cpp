/*
 * Checks the folder, path and clock queries against the running process itself. Paths must come
 * back with backslashes on both kinds of system, and a buffer that is too small must give false.
 * Two tests change state that the whole process shares, TMPDIR and the current folder, and put it
 * back at their end so that later tests start as before.
 */
#include "sys/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace vzn {
namespace {

constexpr size_t kCapacity = 272;

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(EnvironmentTest, PathsComeInBackslashForm) {
  char path[kCapacity];
  ASSERT_TRUE(GetModulePath(path, sizeof path));
  EXPECT_TRUE(EndsWith(path, "\\sys_tests") || EndsWith(path, "\\sys_tests.exe")) << path;
  EXPECT_EQ(std::strchr(path, '/'), nullptr);

  ASSERT_TRUE(GetTempFolder(path, sizeof path));
  EXPECT_TRUE(EndsWith(path, "\\")) << path;
  EXPECT_EQ(std::strchr(path, '/'), nullptr);

  ASSERT_TRUE(GetCurrentFolder(path, sizeof path));
  EXPECT_NE(path[0], '\0');
  EXPECT_EQ(std::strchr(path, '/'), nullptr);
}

TEST(EnvironmentTest, TooSmallBuffersFail) {
  char path[3];
  EXPECT_FALSE(GetModulePath(path, sizeof path));
  EXPECT_FALSE(GetTempFolder(path, 1));
  EXPECT_FALSE(GetCurrentFolder(path, 1));
}

#ifndef _WIN32
TEST(EnvironmentTest, TempFolderFollowsTmpdirOnlyToAnExistingAbsoluteFolder) {
  struct Case {
    const char* tmpdir;  // null: unset
    const char* expected;
  };
  // A TMPDIR that cannot serve (missing, relative, a file) falls back to the
  // system's folder rather than failing the run.
  const Case cases[] = {{nullptr, "\\tmp\\"},   {"", "\\tmp\\"},          {"/proc/self", "\\proc\\self\\"},
                        {"/proc/", "\\proc\\"}, {"/no/such/x", "\\tmp\\"}, {"proc", "\\tmp\\"},
                        {"/proc/self/exe", "\\tmp\\"}};
  const char* saved = std::getenv("TMPDIR");
  const std::string original = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    if (c.tmpdir != nullptr)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    char path[kCapacity];
    ASSERT_TRUE(GetTempFolder(path, sizeof path)) << (c.tmpdir ? c.tmpdir : "unset");
    EXPECT_STREQ(path, c.expected) << (c.tmpdir ? c.tmpdir : "unset");
  }
  // "\proc" and its NUL fill six bytes exactly; the closing backslash would need a seventh.
  char path[6];
  setenv("TMPDIR", "/proc", 1);
  EXPECT_FALSE(GetTempFolder(path, sizeof path)) << "no room for the backslash";
  if (saved != nullptr)
    setenv("TMPDIR", original.c_str(), 1);
  else
    unsetenv("TMPDIR");
}
#endif

TEST(EnvironmentTest, TheCurrentFolderCanBeLeftAndRestored) {
  char start[kCapacity], temp[kCapacity], now[kCapacity];
  ASSERT_TRUE(GetCurrentFolder(start, sizeof start));
  ASSERT_TRUE(GetTempFolder(temp, sizeof temp));
  ASSERT_TRUE(SetCurrentFolder(temp));
  ASSERT_TRUE(GetCurrentFolder(now, sizeof now));
  // Holds only if the run starts outside the temporary folder.
  EXPECT_NE(std::string(now), start);
  EXPECT_FALSE(SetCurrentFolder((std::string(temp) + "no such folder here").c_str()));
  ASSERT_TRUE(SetCurrentFolder(start));
  ASSERT_TRUE(GetCurrentFolder(now, sizeof now));
  EXPECT_STREQ(now, start);
}

TEST(EnvironmentTest, ClocksTell) {
  EXPECT_LE(std::llabs(CurrentTimeSeconds() - static_cast<long long>(std::time(nullptr))), 2);
  const uint32_t start = TickCount();
  const int64_t deadline = CurrentTimeSeconds() + 3;
  // The deadline ends the wait if the counter stands still; the last check then fails instead of
  // the test hanging.
  while (TickCount() == start && CurrentTimeSeconds() < deadline) {
  }
  // Unsigned subtraction gives the right distance even if the counter wraps between the two
  // readings.
  EXPECT_LT(TickCount() - start, 3000u) << "the tick counter moves in milliseconds";
  EXPECT_NE(TickCount(), start);
}

}  // namespace
}  // namespace vzn
