/*
 * Writes small profile files into the temporary folder and reads them back through
 * ReadProfileString. ProfileFile owns such a file for the length of a test, and Read wraps the
 * call, checks the returned length and hands back the stored text. The tests cover matching of
 * sections and keys, trimming and quotes, cutting to the buffer, and a file that does not exist.
 */
#include "sys/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sys/environment.h"
#include "sys/randomness.h"

namespace vzn {
namespace {

// A profile file under the temporary folder, removed at the end of the test.
class ProfileFile {
 public:
  explicit ProfileFile(const std::string& text) {
    char folder[512];
    unsigned tag = 0;
    EXPECT_TRUE(GetTempFolder(folder, sizeof folder));
    EXPECT_TRUE(SystemRandomBytes(&tag, sizeof tag));
    // The random tag keeps test runs at the same time from sharing a file. The name is joined
    // directly, so the folder must bring its own trailing separator.
    path_ = std::string(folder) + "vzn_profile_" + std::to_string(tag) + ".ini";
    // Binary mode keeps the mix of \n and \r\n as written. The temporary stream closes at the end
    // of this statement, so the text is in the file before a test reads it.
    std::ofstream(Native(), std::ios::binary) << text;
  }
  ~ProfileFile() { std::remove(Native().c_str()); }

  const char* path() const { return path_.c_str(); }

 private:
  std::string Native() const {
    std::string native = path_;
#ifndef _WIN32
    for (char& c : native)
      if (c == '\\') c = '/';
#endif
    return native;
  }

  std::string path_;
};

std::string Read(const char* section, const char* key, const char* fileName, size_t capacity = 2048) {
  // The '#' filling exposes a missing terminator: the marks would then count into the length
  // compared below.
  std::string out(capacity, '#');
  const size_t length = ReadProfileString(section, key, &out[0], capacity, fileName);
  EXPECT_EQ(length, std::string(out.c_str()).size()) << "the count of the stored characters";
  return out.c_str();
}

TEST(ReadProfileString, FindsValuesAsTheWindowsReaderDoes) {
  const ProfileFile file(
      "[description]\n"
      "0=Deutsch\n"
      "[Data]\r\n"
      "  Key One  =  value with  inner  blanks  \r\n"
      "equals=a=b\n"
      "quoted=\"  kept blanks  \"\n"
      "single='x'\n"
      "half=\"open\n"
      "blanks=   \t \n"
      "novalue\n"
      "dup=first\n"
      "dup=second\n"
      "[ other ]\n"
      "only=other\n");
  // Names match in either case, the first '=' splits the line and the first of two equal keys
  // wins. Only a matching pair of quotes is removed, so half keeps its lone one.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"description", "0", "Deutsch"},
      {"data", "key one", "value with  inner  blanks"},
      {"DATA", "KEY ONE", "value with  inner  blanks"},
      {"data", "equals", "a=b"},
      {"data", "quoted", "  kept blanks  "},
      {"data", "single", "x"},
      {"data", "half", "\"open"},
      {"data", "blanks", ""},
      {"data", "novalue", ""},
      {"data", "dup", "first"},
      {"data", "only", ""},
      {"other", "only", "other"},
      {"description", "Key One", ""},
      {"missing", "0", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.section, c.key, file.path()), c.value) << "[" << c.section << "] " << c.key;
}

TEST(ReadProfileString, CutsTheValueToTheBuffer) {
  const ProfileFile file("[data]\n10=" + std::string(3000, 'v') + "\n");
  // The default capacity of 2048 leaves 2047 characters beside the terminator, and a capacity of 4
  // leaves three.
  EXPECT_EQ(Read("data", "10", file.path()), std::string(2047, 'v'));
  EXPECT_EQ(Read("data", "10", file.path(), 4), "vvv");
}

TEST(ReadProfileString, MissingFileGivesTheEmptyText) {
  char folder[512];
  ASSERT_TRUE(GetTempFolder(folder, sizeof folder));
  EXPECT_EQ(Read("data", "0", (std::string(folder) + "vzn_no_such_profile.ini").c_str()), "");
}

}  // namespace
}  // namespace vzn
