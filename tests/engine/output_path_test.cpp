#include "archive/output_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vzn {
namespace {

ExtractOptions OptionsFor(uint32_t pathMode, const char* destination, const char* basePath = "") {
  ExtractOptions options{};
  options.size = sizeof options;
  options.pathMode = pathMode;
  std::snprintf(options.destination, sizeof options.destination, "%s", destination);
  std::snprintf(options.basePath, sizeof options.basePath, "%s", basePath);
  return options;
}

struct NameCase {
  const char* name;
  bool posix;    // contained under POSIX rules
  bool windows;  // contained under Windows rules
};

// Names as an archive could hold them after normalisation, or worse.
constexpr NameCase kNames[] = {
    {"a.txt", true, true},
    {"dir\\sub\\a.txt", true, true},
    {"dir\\", true, true},
    {".profile", true, true},
    {"a..b", true, true},
    {"CONSOLE.txt", true, true},
    {"COM10", true, true},
    {"LPT", true, true},
    {"null.d\\x", true, true},
    {"", true, true},          // the destination itself (a directory in pathMode 0)
    {"\\", false, false},
    {"\\etc\\passwd", false, false},
    {"\\\\server\\share\\x", false, false},
    {"C:\\x", true, false},  // left after a root: ':' is ordinary on POSIX
    {"C:x", true, false},
    {"dir\\C:x", true, false},
    {"file.txt:stream", true, false},
    {"file.txt::$DATA", true, false},
    {"man3\\Dpkg::Arch.3perl", true, false},
    {":", true, false},
    {"..", false, false},
    {"..\\x", false, false},
    {"a\\..\\..\\x", false, false},
    {"a\\.\\x", false, false},
    {"...", false, false},
    {". .", false, false},
    {"a\\\\x", false, false},
    {"CON", true, false},
    {"con", true, false},
    {"Con.txt", true, false},
    {"NUL .txt", true, false},
    {"dir\\PRN\\x", true, false},
    {"aux.tar.gz", true, false},
    {"COM1", true, false},
    {"com9.log", true, false},
    {"LPT1", true, false},
    {"lpt0", true, false},
    {"COM\xB9", true, false},
    {"LPT\xC2\xB2.txt", true, false},
    {"CONIN$", true, false},
    {"conout$.x", true, false},
    {"a*b", true, false},
    {"a?b", true, false},
    {"a|b", true, false},
    {"a<b>", true, false},
    {"q\"uote", true, false},
    {"tab\tname", true, false},
};

TEST(IsContainedName, RefusesEveryNameThatLeavesOrRenamesTheDestination) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(IsContainedName(c.name, NameRules::Posix), c.posix) << "POSIX: " << c.name;
    EXPECT_EQ(IsContainedName(c.name, NameRules::Windows), c.windows) << "Windows: " << c.name;
  }
}

// The same table through BuildOutputPath with this platform's rules: a
// refused name yields no path at all. (Names with a leading backslash lose
// one first; they have rows of their own below.)
TEST(BuildOutputPath, RefusesHostileNamesWithAnEmptyPath) {
  const ExtractOptions options = OptionsFor(2, "out");
  for (const NameCase& c : kNames) {
    if (c.name[0] == '\0' || c.name[0] == '\\') continue;
    const bool contained = PlatformNameRules() == NameRules::Windows ? c.windows : c.posix;
    char path[PATH_BUFFER_SIZE] = "stale";
    const int32_t result = BuildOutputPath(c.name, options, path);
    if (contained) {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(std::string(path), std::string("out\\") + c.name) << c.name;
    } else {
      EXPECT_EQ(result, RESULT_INVALID_DATA) << c.name;
      EXPECT_STREQ(path, "") << c.name;
    }
  }
}

TEST(BuildOutputPath, RefusesEmptyNamesAndRootsLeftAfterTheNetworkBackslash) {
  for (const char* name : {"", "\\", "\\\\server\\share\\x", "\\..\\x"}) {
    char path[PATH_BUFFER_SIZE] = "stale";
    EXPECT_EQ(BuildOutputPath(name, OptionsFor(2, "out\\"), path), RESULT_INVALID_DATA) << name;
    EXPECT_STREQ(path, "") << name;
  }
}

TEST(BuildOutputPath, ShapesNamesByPathMode) {
  const struct {
    uint32_t pathMode;
    const char* destination;
    const char* basePath;
    const char* name;
    const char* path;
  } cases[] = {
      {1, "dest\\", "Enu", "Enu\\License.txt", "dest\\License.txt"},
      {1, "dest\\", "Enu", "Enuxyz\\a.txt", "dest\\Enuxyz\\a.txt"},
      {1, "dest\\", "Enu\\", "Enu\\License.txt", "dest\\License.txt"},  // kind 1 gives it a backslash
      {1, "dest\\", "Enu", "Enu\\", "dest\\"},                           // the base folder itself
      {1, "dest\\", "", "Enu\\License.txt", "dest\\Enu\\License.txt"},
      {0, "dest\\", "", "Enu\\License.txt", "dest\\License.txt"},
      {0, "dest\\", "", "Enu\\", "dest\\"},
      {2, "dest\\", "Enu", "Enu\\License.txt", "dest\\Enu\\License.txt"},
      {2, "dest", "", "a/b.txt", "dest\\a\\b.txt"},
      {2, "", "", "a.txt", "a.txt"},
      {2, "dest\\", "", "\\dir\\file", "dest\\dir\\file"},  // a network name's leftover backslash
  };
  for (const auto& c : cases) {
    char path[PATH_BUFFER_SIZE];
    EXPECT_EQ(BuildOutputPath(c.name, OptionsFor(c.pathMode, c.destination, c.basePath), path), 0) << c.name;
    EXPECT_STREQ(path, c.path) << c.name;
  }
}

// Under POSIX rules a ':' is part of the name, also where only the name is kept.
TEST(BuildOutputPath, KeepsColonsWholeUnderPosixRules) {
  const struct {
    uint32_t pathMode;
    const char* name;
    const char* path;
  } cases[] = {
      {2, "man3\\Dpkg::Arch.3perl", "dest\\man3\\Dpkg::Arch.3perl"},
      {0, "man3\\Dpkg::Arch.3perl", "dest\\Dpkg::Arch.3perl"},
      {0, "Dpkg::Arch.3perl", "dest\\Dpkg::Arch.3perl"},
      {0, "a:b\\", "dest\\"},
  };
  for (const auto& c : cases) {
    char path[PATH_BUFFER_SIZE];
    EXPECT_EQ(BuildOutputPath(c.name, OptionsFor(c.pathMode, "dest\\"), path, NameRules::Posix), 0) << c.name;
    EXPECT_STREQ(path, c.path) << c.name;
    EXPECT_EQ(BuildOutputPath(c.name, OptionsFor(c.pathMode, "dest\\"), path, NameRules::Windows), RESULT_INVALID_DATA)
        << c.name;
  }
}

// 271 characters fit; one more fails rather than being cut into another name.
TEST(BuildOutputPath, FailsCleanlyWhenThePathWouldNotFit) {
  const std::string destination = std::string(200, 'd') + "\\";
  const std::string fits(PATH_CAPACITY - destination.size(), 'n');
  char path[PATH_BUFFER_SIZE];
  EXPECT_EQ(BuildOutputPath(fits.c_str(), OptionsFor(2, destination.c_str()), path), 0);
  EXPECT_EQ(std::string(path), destination + fits);
  const std::string longer = fits + "x";
  EXPECT_EQ(BuildOutputPath(longer.c_str(), OptionsFor(2, destination.c_str()), path), RESULT_ACCESS_DENIED);
  EXPECT_STREQ(path, "");
  // A destination without its backslash needs one more character.
  const std::string bare(PATH_CAPACITY - 1, 'd');
  EXPECT_EQ(BuildOutputPath("n", OptionsFor(2, bare.c_str()), path), RESULT_ACCESS_DENIED);
}

}  // namespace
}  // namespace vzn
