/*
 * Checks the path helpers, most of them through a table: each row names a helper, its input and
 * the expected text, and Apply turns the helper's result into a string so that one loop can
 * compare them all. Further tests probe the buffer limit with guard bytes behind the text, the
 * upper-casing, and the creation of folders on disk. The disk tests work inside a temporary folder
 * of their own.
 */
#include "fs/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

// Every helper as a function from (text, argument) to a printable result.
// Helpers that may refuse print "refused:" and the text they left behind.
std::string Apply(const std::string& operation, const char* input, const char* argument) {
  char text[PATH_BUFFER_SIZE];
  char out[PATH_BUFFER_SIZE];
  // Helpers that edit in place get this copy, because the table's inputs are string literals and
  // must not be written to. The copy is unchecked, so an input has to fit into PATH_BUFFER_SIZE
  // with its terminator.
  std::strcpy(text, input);
  // The map is built anew in each call because its lambdas refer to this call's buffers and
  // parameters; it must not be made static.
  const std::map<std::string, std::function<std::string()>> operations = {
      {"AppendBackslash", [&] { return std::string(AppendBackslash(text) ? "" : "refused:") + text; }},
      {"RemoveTrailingBackslash", [&] {
         RemoveTrailingBackslash(text);
         return std::string(text);
       }},
      {"FileNamePart", [&] { return std::string(FileNamePart(input)); }},
      {"CopyFileNamePart", [&] {
         CopyFileNamePart(input, out);
         return std::string(out);
       }},
      {"CopyDirectoryPart", [&] {
         CopyDirectoryPart(input, out);
         return std::string(out);
       }},
      {"FindExtension", [&] {
         // FindExtension reports a missing dot as null, which must not reach the std::string
         // constructor.
         const char* dot = FindExtension(input);
         return std::string(dot ? dot : "(none)");
       }},
      {"ReplaceExtension",
       [&] { return std::string(ReplaceExtension(text, argument) ? "" : "refused:") + text; }},
      {"NthBackslash", [&] { return std::to_string(NthBackslash(input, std::atoi(argument))); }},
      {"IsRoot", [&] { return std::string(IsRoot(input) ? "true" : "false"); }},
      {"CutLastComponent",
       [&] { return std::string(CutLastComponent(text) ? "" : "refused:") + text; }},
      {"RootOf", [&] {
         RootOf(input, out);
         return std::string(out);
       }},
      {"StripRoot", [&] { return std::string(StripRoot(input)); }},
  };
  // An unknown name makes at() throw, so a misspelt row fails the test instead of being passed
  // over.
  return operations.at(operation)();
}

TEST(PathTest, HelpersFollowTheirRules) {
  struct Case {
    const char* operation;
    const char* input;
    // Used by ReplaceExtension as the new extension and by NthBackslash as a decimal count; the
    // other helpers ignore it.
    const char* argument;
    const char* expected;
  };
  // Some rows fix limits that are easy to miss. RemoveTrailingBackslash leaves three characters or
  // fewer alone, so "ab\" stays and "abc\" becomes "abc", which also protects "C:\". NthBackslash
  // counts from 1 and returns an index: "\\s\x" has backslashes at 0, 1 and 3, so the third gives
  // 3, and the absent fourth gives the length, 5. FindExtension takes the last dot even when it is
  // in a folder's name.
  const Case cases[] = {
      {"AppendBackslash", "", "", ""},
      {"AppendBackslash", "C:\\dir", "", "C:\\dir\\"},
      {"AppendBackslash", "C:\\dir\\", "", "C:\\dir\\"},
      {"RemoveTrailingBackslash", "C:\\", "", "C:\\"},
      {"RemoveTrailingBackslash", "C:\\dir\\", "", "C:\\dir"},
      {"RemoveTrailingBackslash", "\\", "", "\\"},
      {"RemoveTrailingBackslash", "ab\\", "", "ab\\"},
      {"RemoveTrailingBackslash", "abc\\", "", "abc"},
      {"FileNamePart", "C:\\dir\\file.txt", "", "file.txt"},
      {"FileNamePart", "dir\\", "", ""},
      {"FileNamePart", "C:file", "", "file"},
      {"FileNamePart", "a:b:c", "", "b:c"},
      {"FileNamePart", "file", "", "file"},
      {"FileNamePart", "\\\\server\\share", "", "share"},
      {"CopyFileNamePart", "C:\\dir\\file.txt", "", "file.txt"},
      {"CopyFileNamePart", "C:\\dir\\", "", ""},
      {"CopyDirectoryPart", "C:\\dir\\file", "", "C:\\dir\\"},
      {"CopyDirectoryPart", "C:file", "", "C:"},
      {"CopyDirectoryPart", "file", "", ""},
      {"FindExtension", "archive", "", "(none)"},
      {"FindExtension", "x.tar.gz", "", ".gz"},
      {"FindExtension", "dir.d\\file", "", ".d\\file"},
      {"ReplaceExtension", "setup.exe", ".001", "setup.001"},
      {"ReplaceExtension", "archive", ".001", "archive.001"},
      {"ReplaceExtension", "x.tar.gz", "", "x.tar"},
      {"NthBackslash", "\\\\s\\x", "1", "0"},
      {"NthBackslash", "\\\\s\\x", "3", "3"},
      {"NthBackslash", "\\\\s\\x", "4", "5"},
      {"NthBackslash", "C:\\x\\y", "2", "4"},
      {"IsRoot", "\\", "", "true"},
      {"IsRoot", "\\\\", "", "true"},
      {"IsRoot", "\\\\server", "", "true"},
      {"IsRoot", "\\\\server\\share", "", "true"},
      {"IsRoot", "C:\\", "", "true"},
      {"IsRoot", "", "", "false"},
      {"IsRoot", "C:", "", "false"},
      {"IsRoot", "C:\\dir", "", "false"},
      {"IsRoot", "\\dir", "", "false"},
      {"IsRoot", "\\\\server\\share\\dir", "", "false"},
      {"IsRoot", "\\\\server\\", "", "true"},
      {"CutLastComponent", "C:\\dir", "", "C:\\"},
      {"CutLastComponent", "C:\\dir\\file", "", "C:\\dir"},
      {"CutLastComponent", "\\\\server\\share", "", "\\\\server"},
      {"CutLastComponent", "dir", "", ""},
      {"CutLastComponent", "C:", "", "refused:C:"},
      {"CutLastComponent", "\\", "", "refused:\\"},
      {"RootOf", "C:\\dir\\file", "", "C:\\"},
      {"RootOf", "\\\\server\\share\\dir\\file", "", "\\\\server\\share"},
      {"RootOf", "\\dir\\file", "", "\\"},
      {"RootOf", "dir\\file", "", ""},
      {"RootOf", "C:file", "", ""},
      {"StripRoot", "C:\\dir\\file", "", "dir\\file"},
      {"StripRoot", "\\\\server\\share\\dir\\file", "", "\\dir\\file"},
      {"StripRoot", "\\dir\\file", "", "dir\\file"},
      {"StripRoot", "dir\\file", "", "dir\\file"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Apply(c.operation, c.input, c.argument), c.expected)
        << c.operation << "(\"" << c.input << "\", \"" << c.argument << "\")";
}

// Inputs at and beyond the buffer's capacity: a helper either fits its result
// into PATH_BUFFER_SIZE bytes or refuses and leaves the text alone.
TEST(PathTest, NothingWritesPastTheBuffer) {
  // Char arrays need no padding between them, so guard starts right behind text and an overrun of
  // the text changes its first 'G'.
  struct Guarded {
    char text[PATH_BUFFER_SIZE];
    char guard[16];
  };
  // Builds a text of length letters without a dot or backslash. The length must leave room in text
  // for the terminator.
  auto filled = [](size_t length) {
    Guarded g;
    std::memset(g.text, 'a', length);
    g.text[length] = '\0';
    std::memset(g.guard, 'G', sizeof g.guard);
    return g;
  };
  auto guardIntact = [](const Guarded& g) { return std::string(g.guard, 16) == std::string(16, 'G'); };

  // One character below capacity, the added backslash just fits. At full capacity the call returns
  // null and the length stays the same.
  Guarded g = filled(PATH_CAPACITY - 1);
  EXPECT_EQ(AppendBackslash(g.text), g.text);
  EXPECT_EQ(std::strlen(g.text), size_t{PATH_CAPACITY});
  g = filled(PATH_CAPACITY);
  EXPECT_EQ(AppendBackslash(g.text), nullptr);
  EXPECT_EQ(std::strlen(g.text), size_t{PATH_CAPACITY});
  EXPECT_TRUE(guardIntact(g));

  // Without a dot the extension is appended, so four free characters take ".001" exactly, while
  // three are one too few and the text must keep its length.
  g = filled(PATH_CAPACITY - 4);
  EXPECT_TRUE(ReplaceExtension(g.text, ".001"));
  EXPECT_EQ(std::strlen(g.text), size_t{PATH_CAPACITY});
  g = filled(PATH_CAPACITY - 3);
  EXPECT_FALSE(ReplaceExtension(g.text, ".001"));
  EXPECT_EQ(std::strlen(g.text), size_t{PATH_CAPACITY - 3});
  EXPECT_TRUE(guardIntact(g));

  // The directory part is 3 + 500 + 3 = 506 characters and the file name 300. For these two copies
  // only the guard is checked, not what ends up in the buffer.
  const std::string longPath = "C:\\" + std::string(500, 'x') + "\\y\\" + std::string(300, 'z');
  Guarded out = filled(0);
  CopyDirectoryPart(longPath.c_str(), out.text);
  EXPECT_TRUE(guardIntact(out));
  CopyFileNamePart(longPath.c_str(), out.text);
  EXPECT_TRUE(guardIntact(out));
  RootOf(longPath.c_str(), out.text);
  EXPECT_STREQ(out.text, "C:\\");
  EXPECT_TRUE(guardIntact(out));
  // The result points into the input, three characters on, so it needs no buffer and stays valid
  // only as long as the input does.
  EXPECT_EQ(StripRoot(longPath.c_str()), longPath.c_str() + 3);
  EXPECT_FALSE(EnsureDirectory(longPath.c_str()));
}

TEST(PathTest, UpperCaseChangesLettersOnly) {
  // An array, not a pointer to a literal, because UpperCase writes into the text.
  char text[] = "setup.exe|/s 1_z";
  UpperCase(text);
  EXPECT_STREQ(text, "SETUP.EXE|/S 1_Z");
}

class DirectoryPathTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }
  TempFolder folder_;
};

// Like C:\x\y: the drive's folder first, then the one below it.
TEST_F(DirectoryPathTest, CreatesEveryMissingLevel) {
  const std::string deep = folder_.Path("x\\y\\z");
  EXPECT_TRUE(CreateDirectoryPath(deep.c_str()));
  EXPECT_TRUE(IsDirectory(folder_.Path("x").c_str()));
  EXPECT_TRUE(IsDirectory(deep.c_str()));
  EXPECT_TRUE(CreateDirectoryPath(deep.c_str())) << "exists already";
  // x is there from the first call, so only w is missing; the closing backslash is accepted.
  EXPECT_TRUE(EnsureDirectory(folder_.Path("x\\w\\").c_str()));
  EXPECT_TRUE(IsDirectory(folder_.Path("x\\w").c_str()));
  EXPECT_TRUE(EnsureDirectory("")) << "the current folder";
}

TEST_F(DirectoryPathTest, FailsWhereAFileBlocksTheWay) {
  const std::string file = folder_.Path("file");
  // The blocking file is closed before the checks, so they fail because the file exists and not
  // because it is still open.
  const FileHandle handle = OpenFile(file.c_str(), "wb");
  ASSERT_NE(handle, INVALID_FILE);
  CloseFile(handle);
  EXPECT_FALSE(CreateDirectoryPath(folder_.Path("file\\sub").c_str()));
  EXPECT_FALSE(EnsureDirectory(folder_.Path("file\\sub\\").c_str()));
  EXPECT_FALSE(IsDirectory(folder_.Path("file\\sub").c_str()));
}

}  // namespace
}  // namespace vzn
