/*
 * Builds small trees on disk, runs RemoveFolderTree on them, and checks what is gone, what remains
 * and what the status record holds. The cases cover the tree itself, the parent folder that may go
 * along with it, the file pattern and links. The fixture gives each test a fresh folder, and its
 * helpers take paths relative to that folder.
 */
#include "handoff/folder_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "current_folder.h"
#include "fs/file.h"
#include "fs/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::TempFolder;

class FolderCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  std::string Path(const std::string& relative) const { return folder_.Path(relative); }

  // Creates the missing parent folders first, since a stream makes none, and writes the relative
  // path as the content. The stream is a temporary that closes at the end of its statement, before
  // the file becomes read-only.
  void MakeFile(const std::string& relative, bool readOnly = false) {
    std::filesystem::create_directories(TempFolder::Native(Path(relative)).parent_path());
    std::ofstream(TempFolder::Native(Path(relative))) << relative;
    if (readOnly) {
      ASSERT_EQ(SetPathAttributes(Path(relative).c_str(), ATTRIBUTE_READONLY), 0u);
    }
  }

  // Looks at the entry itself and does not follow a link, so a link whose target is missing still
  // counts as existing.
  bool Exists(const std::string& relative) const {
    const auto native = TempFolder::Native(Path(relative));
    return std::filesystem::exists(std::filesystem::symlink_status(native));
  }

  TempFolder folder_;
  // Nothing here resets the record between the calls of one test.
  CleanupStatus cleanupStatus = {0};
};

TEST_F(FolderCleanupTest, RemovesTheTreeAndItsRandomlyNamedFolder) {
  MakeFile("12345678\\Temp\\a.txt");
  MakeFile("12345678\\Temp\\README");
  // Read-only files lie at two depths, and an empty folder is added below, so the removal has to
  // cope with both.
  MakeFile("12345678\\Temp\\sub\\read_only.txt", true);
  MakeFile("12345678\\Temp\\sub\\deep\\read_only.bin", true);
  std::filesystem::create_directory(TempFolder::Native(Path("12345678\\Temp\\empty")));
  EXPECT_TRUE(RemoveFolderTree(Path("12345678\\Temp").c_str(), "*.*", cleanupStatus));
  EXPECT_FALSE(Exists("12345678"));
  EXPECT_EQ(cleanupStatus.status, 0);
}

// Other files in the randomly named folder keep it; the failure shows only in the
// status record.
TEST_F(FolderCleanupTest, KeepsTheRandomlyNamedFolderWhenItHoldsOtherFiles) {
  MakeFile("a0b1c2d3\\other.txt");
  MakeFile("a0b1c2d3\\Temp\\setup.exe");
  // The path ends in a backslash here, unlike in the other tests, and Temp must still be removed.
  EXPECT_FALSE(RemoveFolderTree(Path("a0b1c2d3\\Temp\\").c_str(), "*.*", cleanupStatus));
  EXPECT_FALSE(Exists("a0b1c2d3\\Temp"));
  EXPECT_TRUE(Exists("a0b1c2d3\\other.txt"));
  EXPECT_EQ(cleanupStatus.status, RESULT_ACCESS_DENIED);
}

// The parent goes only when it bears a random name and the leaf is "Temp" in
// exactly this case.
TEST_F(FolderCleanupTest, RemovesTheParentOnlyByTheExactRule) {
  struct Case {
    const char* parent;
    const char* leaf;
    bool parentRemoved;
  };
  // A random name is exactly eight characters from 0-9 and a-v. So "1234567" is too short,
  // "x12345678" too long, "1234567w" has a letter past v, and "1234567A" has a capital. "0a1b2c3v"
  // passes with the last letter allowed.
  const Case cases[] = {
      {"12345678", "Temp", true},   {"0a1b2c3v", "Temp", true},  {"12345678", "temp", false},
      {"12345678", "TEMP", false},  {"12345678", "Temps", false}, {"1234567", "Temp", false},
      {"x12345678", "Temp", false}, {"1234567w", "Temp", false},  {"1234567A", "Temp", false},
  };
  for (const Case& c : cases) {
    const std::string folder = std::string(c.parent) + "\\" + c.leaf;
    MakeFile(folder + "\\file.txt");
    // Keeping a parent that does not match the rule still counts as success.
    EXPECT_TRUE(RemoveFolderTree(Path(folder).c_str(), "*.*", cleanupStatus)) << folder;
    EXPECT_FALSE(Exists(folder)) << folder;
    EXPECT_EQ(Exists(c.parent), !c.parentRemoved) << folder;
    // Several rows share the parent 12345678, so a kept one is cleared before the next row. When
    // it is already gone, remove_all does nothing.
    std::filesystem::remove_all(TempFolder::Native(Path(c.parent)));
  }
  EXPECT_EQ(cleanupStatus.status, 0);
}

// A path of three characters, like a drive root, is never touched.
TEST_F(FolderCleanupTest, NeverRemovesPathsOfThreeCharacters) {
  // Only a relative path can be this short, so the test folder becomes the current one. The scope
  // ends before the fixture is destroyed, so the folder is no longer current when it is removed.
  testing::CurrentFolderScope inFolder(TempFolder::Native(Path("")));
  MakeFile("abc\\keep.txt");
  MakeFile("abcd\\gone.txt");
  EXPECT_FALSE(RemoveFolderTree("abc", "*.*", cleanupStatus));
  EXPECT_TRUE(Exists("abc\\keep.txt"));
  // One character more and the folder goes. The refusal above leaves the status at 0, as the last
  // check shows.
  EXPECT_TRUE(RemoveFolderTree("abcd", "*.*", cleanupStatus));
  EXPECT_FALSE(Exists("abcd"));
  EXPECT_EQ(cleanupStatus.status, 0);
}

// The pattern limits the files only; what stays keeps its folders.
TEST_F(FolderCleanupTest, PatternLimitsTheFiles) {
  MakeFile("5\\Temp\\a.txt");
  MakeFile("5\\Temp\\b.dat");
  MakeFile("5\\Temp\\sub\\c.txt");
  // sub held only c.txt, so it ends up empty and is removed, while b.dat does not match and keeps
  // Temp in place.
  EXPECT_FALSE(RemoveFolderTree(Path("5\\Temp").c_str(), "*.txt", cleanupStatus));
  EXPECT_FALSE(Exists("5\\Temp\\a.txt"));
  EXPECT_FALSE(Exists("5\\Temp\\sub"));
  EXPECT_TRUE(Exists("5\\Temp\\b.dat"));
  EXPECT_EQ(cleanupStatus.status, RESULT_ACCESS_DENIED);
}

#ifndef _WIN32
// Links go as links: what they point at outside the tree stays as it was.
TEST_F(FolderCleanupTest, RemovesLinksWithoutTouchingTheirTargets) {
  MakeFile("outside\\keep.txt");
  MakeFile("outside_read_only.txt", true);
  const auto native = [this](const char* relative) { return TempFolder::Native(Path(relative)); };
  std::filesystem::create_directories(native("77777777\\Temp\\sub"));
  // The same outside folder is linked at the top and again inside sub, so both levels of the walk
  // meet a link to a folder.
  std::filesystem::create_directory_symlink(native("outside"), native("77777777\\Temp\\to_folder"));
  std::filesystem::create_directory_symlink(native("outside"), native("77777777\\Temp\\sub\\to_folder"));
  std::filesystem::create_symlink(native("outside_read_only.txt"), native("77777777\\Temp\\to_file"));
  // This link's target does not exist, so it can be found and removed only as a link.
  std::filesystem::create_symlink(native("missing"), native("77777777\\Temp\\dangling"));
  EXPECT_TRUE(RemoveFolderTree(Path("77777777\\Temp").c_str(), "*.*", cleanupStatus));
  EXPECT_FALSE(Exists("77777777"));
  EXPECT_TRUE(Exists("outside\\keep.txt"));
  // stat reads the target itself. Changing permissions through the link, as chmod does, would show
  // here as a write bit.
  struct stat info;
  ASSERT_EQ(stat(native("outside_read_only.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u) << "the target is still read-only";
  EXPECT_EQ(cleanupStatus.status, 0);
}
#endif

}  // namespace
}  // namespace vzn
