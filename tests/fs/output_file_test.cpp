/*
 * Drives the output file functions against a real temporary folder: begin opens a file to write
 * to, commit gives the content its final name, and abandon drops it. The fixture makes a fresh
 * folder for each test, so entry counts start from zero. Extract runs begin, write and commit in
 * one go to lay down files, while tests that look between the steps call the functions themselves.
 * Results are read back from the disk, so content and leftovers are both checked.
 */
#include "fs/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  std::string Base() const {
    std::string base = folder_.Path("");
    base.pop_back();  // the trailing '\'
    return base;
  }
  std::string Path(const std::string& relative) const { return folder_.Path(relative); }

  // Writes content to relative through an output file and commits it.
  bool Extract(const std::string& relative, const std::string& content, bool readOnly = false) {
    OutputFile output;
    if (!BeginOutputFile(Base().c_str(), relative.c_str(), output)) return false;
    // A mismatch is only recorded here and the commit still runs; the fatal ASSERT form cannot be
    // used in a function that returns a value.
    EXPECT_EQ(WriteBytes(output.file, content.data(), static_cast<uint32_t>(content.size())),
              static_cast<int64_t>(content.size()));
    return CommitOutputFile(output, readOnly, readOnly ? ATTRIBUTE_READONLY : ATTRIBUTE_ARCHIVE);
  }

  // A missing file gives "(no file)" and an empty one gives "", so the two stay distinct. Only the
  // first 64 bytes are read, so expected contents must be no longer.
  static std::string Content(const std::string& path) {
    const FileHandle file = OpenFile(path.c_str(), "r");
    if (file == INVALID_FILE) return "(no file)";
    char buffer[64] = {};
    const int64_t got = ReadBytes(file, buffer, sizeof buffer);
    CloseFile(file);
    return std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
  }

  static bool IsReadOnly(const std::string& path) {
    const auto permissions = std::filesystem::status(TempFolder::Native(path)).permissions();
    return (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
  }

  // Names in the folder, to show that no temporary file stays behind.
  size_t EntriesIn(const std::string& relative) const {
    size_t count = 0;
    // The iterator does not descend, so a subfolder counts as one entry whatever it holds.
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder::Native(Path(relative))))
      count += entry.path().empty() ? 0 : 1;
    return count;
  }

  TempFolder folder_;
};

TEST_F(OutputFileTest, MakesFoldersAndTakesItsNameOnlyWhenCommitted) {
  OutputFile output;
  ASSERT_TRUE(BeginOutputFile(Base().c_str(), "a\\b\\c\\out.bin", output));
  EXPECT_EQ(WriteBytes(output.file, "new", 3), 3);
  // The bytes are written and the folders exist, yet the final name must not appear before the
  // commit.
  EXPECT_EQ(Content(Path("a\\b\\c\\out.bin")), "(no file)");
  ASSERT_TRUE(CommitOutputFile(output, false, 0));
  EXPECT_EQ(output.file, INVALID_FILE);
  EXPECT_EQ(Content(Path("a\\b\\c\\out.bin")), "new");
  EXPECT_EQ(EntriesIn("a\\b\\c"), 1u);
}

TEST_F(OutputFileTest, ReplacesReadOnlyFilesWholeAndSetsAttributesOnTheNewFile) {
  ASSERT_TRUE(Extract("old.bin", "old content", true));
  EXPECT_TRUE(IsReadOnly(Path("old.bin")));
  ASSERT_TRUE(Extract("old.bin", "new"));
  // "new" is shorter than "old content", so writing over the old file in place would show up as
  // "new content".
  EXPECT_EQ(Content(Path("old.bin")), "new");
  EXPECT_FALSE(IsReadOnly(Path("old.bin")));
}

TEST_F(OutputFileTest, AbandonedFileLeavesTheOldOneWhole) {
  ASSERT_TRUE(Extract("kept.txt", "whole old file"));
  OutputFile output;
  ASSERT_TRUE(BeginOutputFile(Base().c_str(), "kept.txt", output));
  EXPECT_EQ(WriteBytes(output.file, "half", 4), 4);
  AbandonOutputFile(output);
  AbandonOutputFile(output);  // nothing left to abandon
  EXPECT_EQ(Content(Path("kept.txt")), "whole old file");
  EXPECT_EQ(EntriesIn(""), 1u);
}

// What stands in the way is refused, and leaves nothing behind.
TEST_F(OutputFileTest, RefusesFilesAsFoldersAndFoldersAsFiles) {
  ASSERT_TRUE(Extract("file.bin", "x"));
  OutputFile output;
  EXPECT_FALSE(BeginOutputFile(Base().c_str(), "file.bin\\sub\\x.bin", output));
  EXPECT_FALSE(MakeOutputFolder(Base().c_str(), "file.bin", 0));
  EXPECT_FALSE(BeginOutputFile(Base().c_str(), "..\\escape.bin", output));
  ASSERT_TRUE(MakeOutputFolder(Base().c_str(), "dir\\inner", ATTRIBUTE_READONLY));
  EXPECT_FALSE(Extract("dir", "y"));
  EXPECT_TRUE(Extract("dir\\inner\\ok.bin", "ok"));  // a folder is never made read-only
  // These are file.bin and dir; the refused attempts added no entry.
  EXPECT_EQ(EntriesIn(""), 2u);
  EXPECT_EQ(EntriesIn("dir"), 1u);
}

}  // namespace
}  // namespace vzn
