#include "archive/entry_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "fs/file.h"

namespace vzn {
namespace {

std::string Normalised(const std::string& stored, bool directory = false, bool oem = false) {
  char name[PATH_BUFFER_SIZE];
  std::memset(name, 0x7F, sizeof name);  // stale bytes must not show through
  NormaliseEntryName(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<uint32_t>(stored.size()), oem,
                     directory, name);
  EXPECT_LT(strnlen(name, sizeof name), sizeof name);
  return name;
}

// What every result must be, whatever was stored: relative, inside the
// folder it goes to, and without a drive.
void ExpectContained(const std::string& name, const std::string& stored) {
  SCOPED_TRACE("stored \"" + stored + "\" gave \"" + name + "\"");
  ASSERT_LE(name.size(), static_cast<size_t>(PATH_CAPACITY));
  if (name.empty()) return;
  EXPECT_NE(name.find('/'), 0u);
  size_t begin = 0;
  while (begin < name.size()) {
    size_t end = name.find('\\', begin);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(begin, end - begin);
    EXPECT_FALSE(component.empty()) << "empty component: a root or a doubled separator";
    EXPECT_NE(component.find_first_not_of(". "), std::string::npos) << "a dot component";
    EXPECT_FALSE(component.size() >= 2 && component[1] == ':') << "a drive";
    begin = end + 1;
  }
}

struct NameCase {
  const char* stored;
  const char* file;       // as a file entry's name
  const char* directory;  // as a directory entry's name
};

const NameCase kNames[] = {
    // The documented examples (a network name loses its leading backslash
    // here too, since it would be a root).
    {"C:\\dir\\file", "dir\\file", "dir\\file\\"},
    {"C:/dir/file", "dir\\file", "dir\\file\\"},
    {"\\\\server\\share\\dir\\file", "dir\\file", "dir\\file\\"},
    {"dir\\..\\..\\file", "dir\\file", "dir\\file\\"},
    {"Enu", "Enu", "Enu\\"},
    // Ordinary names pass unchanged.
    {"a\\b.txt", "a\\b.txt", "a\\b.txt\\"},
    {"dir\\", "dir", "dir\\"},
    {"a b\\.hidden\\x..y", "a b\\.hidden\\x..y", "a b\\.hidden\\x..y\\"},
    // Climbing out.
    {"..", "", ""},
    {"..\\..\\etc\\passwd", "etc\\passwd", "etc\\passwd\\"},
    {"../../etc/passwd", "etc\\passwd", "etc\\passwd\\"},
    {"a\\..\\b", "a\\b", "a\\b\\"},
    {"a/../../../b", "a\\b", "a\\b\\"},
    {"..\\", "", ""},
    {"..\\..\\", "", ""},
    // Dot components, and those that Windows trims to dots.
    {".", "", ""},
    {".\\a\\.\\b", "a\\b", "a\\b\\"},
    {"...\\x", "x", "x\\"},
    {".. \\x", "x", "x\\"},
    {". .\\x", "x", "x\\"},
    // Roots.
    {"\\", "", ""},
    {"/", "", ""},
    {"\\a", "a", "a\\"},
    {"/a/b", "a\\b", "a\\b\\"},
    {"\\\\", "", ""},
    {"\\\\server", "", ""},
    {"\\\\server\\share", "", ""},
    {"//server/share/x", "x", "x\\"},
    {"\\\\?\\C:\\x", "?\\x", "?\\x\\"},
    {"\\\\.\\C:\\x", "x", "x\\"},
    {"C:\\", "", ""},
    {"C:\\\\server\\share\\x", "server\\share\\x", "server\\share\\x\\"},
    // Drive-relative forms.
    {"C:", "", ""},
    {"C:x", "x", "x\\"},
    {"C:..\\x", "x", "x\\"},
    {"C:\\..\\x", "x", "x\\"},
    {"C:D:x", "x", "x\\"},
    {"..\\C:\\x", "x", "x\\"},
    {"a\\C:\\x", "a\\x", "a\\x\\"},
    {"a\\C:..\\x", "a\\x", "a\\x\\"},
    // Doubled and trailing separators.
    {"a\\\\b", "a\\b", "a\\b\\"},
    {"a//b//", "a\\b", "a\\b\\"},
    {"", "", ""},
};

TEST(EntryName, HostileAndOrdinaryNames) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(Normalised(c.stored), c.file) << "stored \"" << c.stored << "\"";
    EXPECT_EQ(Normalised(c.stored, true), c.directory) << "stored \"" << c.stored << "\" as a directory";
  }
}

TEST(EntryName, AStoredZeroEndsTheName) {
  EXPECT_EQ(Normalised(std::string("a\0..\\..\\b", 10)), "a");
}

TEST(EntryName, LongNamesAreCutTo270BytesAndADirectoryKeepsItsBackslash) {
  EXPECT_EQ(Normalised(std::string(300, 'a')), std::string(ENTRY_NAME_MAX_STORED, 'a'));
  EXPECT_EQ(Normalised(std::string(300, 'a'), true), std::string(ENTRY_NAME_MAX_STORED, 'a') + "\\");
}

TEST(EntryName, OemNamesAreConverted) {
  EXPECT_EQ(Normalised("DIR/SUB/FILE.TXT", false, true), "DIR\\SUB\\FILE.TXT");
  EXPECT_EQ(Normalised("..\\C:\\X", true, true), "X\\");
}

#ifndef _WIN32
// Code page 437 to UTF-8 doubles 0x81 ('u' with diaeresis); the name is cut
// at a character boundary, with room for a directory's backslash.
TEST(EntryName, AnOemNameThatGrowsIsCutAtACharacterBoundary) {
  const std::string stored(ENTRY_NAME_MAX_STORED, '\x81');
  std::string expected;
  for (int i = 0; i < PATH_CAPACITY / 2; ++i) expected += "\xC3\xBC";
  EXPECT_EQ(Normalised(stored, false, true), expected);
  EXPECT_EQ(Normalised(stored, true, true), expected + "\\");
  EXPECT_EQ(Normalised("\x81/..", false, true), "\xC3\xBC");
}
#endif

// Random mixtures of the hostile pieces never leave the folder.
TEST(EntryName, MixturesOfHostilePiecesStayContained) {
  const char* pieces[] = {"..", ".", "\\", "/", "C:", ":", "\\\\", "a", " ", "...", "?", "x:y"};
  std::mt19937 random(20240515);
  for (int round = 0; round < 5000; ++round) {
    std::string stored;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) stored += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    const bool directory = (round & 1) != 0;
    const std::string name = Normalised(stored, directory);
    if (directory && !name.empty()) {
      ASSERT_EQ(name.back(), '\\');
      ExpectContained(name.substr(0, name.size() - 1), stored);
    } else {
      ExpectContained(name, stored);
    }
  }
}

}  // namespace
}  // namespace vzn
