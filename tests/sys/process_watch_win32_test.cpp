#include "sys/process_watch_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sys/environment.h"

namespace vzn {
namespace {

std::string OwnPath() {
  char path[1024];
  EXPECT_TRUE(GetModulePath(path, sizeof path));
  return path;
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

std::string Upper(std::string text) {
  CharUpperA(&text[0]);
  return text;
}

TEST(ProcessWatchVariantTest, VersionPicksTheVariant) {
  EXPECT_EQ(VariantForVersion(VER_PLATFORM_WIN32_NT, 4), WATCH_TASKS_AND_PERFORMANCE);
  EXPECT_EQ(VariantForVersion(VER_PLATFORM_WIN32_NT, 5), WATCH_SNAPSHOT_MODULE_PATHS);
  EXPECT_EQ(VariantForVersion(VER_PLATFORM_WIN32_NT, 10), WATCH_SNAPSHOT_MODULE_PATHS);
  EXPECT_EQ(VariantForVersion(VER_PLATFORM_WIN32_WINDOWS, 4), WATCH_SNAPSHOT_PLAIN);
}

// What each snapshot variant takes as a match for this very program.
TEST(ProcessWatchVariantTest, SnapshotVariantsMatchAsTheirGenerationDid) {
  const std::string own = OwnPath();
  const std::string elsewhere = "C:\\elsewhere\\" + FileName(own);
  struct Case {
    ProcessWatchVariant variant;
    std::string path;
    bool running;
  };
  const Case cases[] = {
      // Full module paths: only the path itself, in any case.
      {WATCH_SNAPSHOT_MODULE_PATHS, own, true},
      {WATCH_SNAPSHOT_MODULE_PATHS, Upper(own), true},
      {WATCH_SNAPSHOT_MODULE_PATHS, elsewhere, false},
      // Without psapi: the name in any folder.
      {WATCH_SNAPSHOT_EXE_NAMES, own, true},
      {WATCH_SNAPSHOT_EXE_NAMES, elsewhere, true},
      {WATCH_SNAPSHOT_EXE_NAMES, "C:\\elsewhere\\no_such_setup.exe", false},
      // The snapshot's names are bare on the NT line, so only a bare name matches.
      {WATCH_SNAPSHOT_PLAIN, own, false},
      {WATCH_SNAPSHOT_PLAIN, FileName(own), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsProcessRunningVariant(c.path.c_str(), c.variant), c.running)
        << c.variant << " " << c.path;
}

// Wine offers the library but no 16-bit tasks and maybe no performance data:
// the variant then answers false rather than failing hard.
TEST(ProcessWatchVariantTest, TaskAndPerformanceVariantAnswersWithoutCrashing) {
  const std::string own = OwnPath();
  EXPECT_FALSE(IsProcessRunningVariant("C:\\elsewhere\\no_such_setup.exe",
                                       WATCH_TASKS_AND_PERFORMANCE));
  const bool running = IsProcessRunningVariant(own.c_str(), WATCH_TASKS_AND_PERFORMANCE);
  std::printf("task-and-performance variant finds this program: %s\n", running ? "yes" : "no");
}

TEST(ProcessWatchVariantTest, PerformanceNamesMatchWithoutTheirExtensions) {
  struct Case {
    const char* processName;
    const char* awaitedName;  // upper-cased, as the variant holds it
    bool matches;
  };
  const Case cases[] = {
      {"setup", "SETUP.EXE", true},
      {"Setup", "SETUP.EXE", true},
      {"setup", "SETUP", true},
      {"setup.exe", "SETUP.EXE", true},
      {"setup", "SETUP2.EXE", false},
      {"setup2", "SETUP.EXE", false},
      {"my", "MY.SETUP.EXE", false},  // the name is cut at its first '.'
      {"my.setup", "MY.SETUP.EXE", false},
      {"unknown", "UNKNOWN.EXE", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PerformanceNameMatches(c.processName, c.awaitedName), c.matches)
        << c.processName << " " << c.awaitedName;
}

TEST(ProcessWatchVariantTest, PathsLongerThanTheBuffersNeverMatch) {
  const std::string own = OwnPath();
  const std::string padded = std::string(AWAITED_PATH_SIZE, '\\') + FileName(own);
  EXPECT_FALSE(IsProcessRunningVariant(padded.c_str(), WATCH_SNAPSHOT_EXE_NAMES));
}

}  // namespace
}  // namespace vzn
