/*
 * Makes and alters files through the file layer, then checks what GetFindData reports for their
 * paths: name, size in two halves, attributes and times. The helpers close their handles before
 * returning, so each query sees a finished file. Times are UTC counts of 100-nanosecond ticks.
 */
#include "fs/file_info.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

constexpr FileTime kTicksPerSecond = 10000000;
constexpr FileTime k2005 = 127573362020000000;  // 2005-04-07 08:30:02 UTC

class FileInfoTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  std::string MakeFile(const std::string& relative, const std::string& content) {
    const std::string path = folder_.Path(relative);
    const FileHandle file = OpenFile(path.c_str(), "wb");
    // EXPECT is used since the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_NE(file, INVALID_FILE);
    EXPECT_EQ(WriteBytes(file, content.data(), static_cast<uint32_t>(content.size())),
              static_cast<int64_t>(content.size()));
    EXPECT_TRUE(CloseFile(file));
    return path;
  }

  // Sets the given times through an open handle, then closes it.
  uint32_t SetTimes(const std::string& path, const FileTime* creation, const FileTime* access,
                    const FileTime* write) {
    // Mode "v" opens an existing file for writing and keeps its content, where "wb" would empty
    // it.
    const FileHandle file = OpenFile(path.c_str(), "v");
    EXPECT_NE(file, INVALID_FILE);
    const uint32_t result = SetFileTimes(file, creation, access, write);
    EXPECT_TRUE(CloseFile(file));
    return result;
  }

  TempFolder folder_;
};

TEST_F(FileInfoTest, FileDetails) {
  const std::string path = MakeFile("Readme.txt", "hello");
  FindData found;
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_STREQ(found.fileName, "Readme.txt") << "the last component alone";
  EXPECT_EQ(found.sizeHigh, 0u);
  EXPECT_EQ(found.sizeLow, 5u);
  EXPECT_EQ(found.attributes & (ATTRIBUTE_DIRECTORY | ATTRIBUTE_READONLY), 0u);
  EXPECT_NE(found.attributes & ATTRIBUTE_ARCHIVE, 0u);
  EXPECT_STREQ(found.alternateName, "");
  const FileTime now = CurrentUtcFileTime();
  // The window runs from 60 seconds back to one second ahead. It allows for a slow run and coarse
  // time stamps, yet a local time an hour or more from UTC falls outside it.
  EXPECT_LE(found.lastWriteTime, now + kTicksPerSecond);
  EXPECT_GE(found.lastWriteTime, now - 60 * kTicksPerSecond) << "UTC, as the clock";

  ASSERT_EQ(SetPathAttributes(path.c_str(), ATTRIBUTE_READONLY), 0u);
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_NE(found.attributes & ATTRIBUTE_READONLY, 0u);
#ifndef _WIN32
  // Setting the attributes replaces them as a whole, so the archive bit seen above is gone.
  EXPECT_EQ(found.attributes, ATTRIBUTE_READONLY);
#endif
  // Windows does not delete a read-only file, so the attribute is taken off before the test ends.
  ASSERT_EQ(ResetAttributes(path.c_str()), 0u);
}

TEST_F(FileInfoTest, FolderDetails) {
  const std::string path = folder_.Path("Enu");
  ASSERT_TRUE(MakeDirectory(path.c_str()));
  FindData found;
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_STREQ(found.fileName, "Enu");
  EXPECT_NE(found.attributes & ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(found.sizeLow, 0u);
}

TEST_F(FileInfoTest, NothingFound) {
  FindData found;
  EXPECT_FALSE(GetFindData(folder_.Path("missing.txt").c_str(), found));
  EXPECT_FALSE(GetFindData(folder_.Path("missing\\file.txt").c_str(), found));
  // The file does exist, so only the closing backslash can make the next lookup fail.
  MakeFile("file.txt", "x");
  EXPECT_FALSE(GetFindData(folder_.Path("file.txt\\").c_str(), found)) << "a path ending in '\\'";
}

TEST_F(FileInfoTest, SizesBeyondFourGibibytes) {
  const std::string path = folder_.Path("large.bin");
  const FileHandle file = OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, INVALID_FILE);
  // One byte written at 2^32 + 5 gives a length of 2^32 + 6, hence a high half of 1 and a low half
  // of 6.
  const int64_t position = (int64_t{1} << 32) + 5;
  ASSERT_EQ(SeekTo(file, position, SEEK_FROM_START), position);
  ASSERT_EQ(WriteBytes(file, "z", 1), 1);
  ASSERT_TRUE(CloseFile(file));
  FindData found;
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_EQ(found.sizeHigh, 1u);
  EXPECT_EQ(found.sizeLow, 6u);
  DeletePath(path.c_str());
}

TEST_F(FileInfoTest, SetFileTimesSetsWhatIsGivenAndLeavesTheRest) {
  const std::string path = MakeFile("times.txt", "x");
  // The odd ticks add 0.1234567 seconds here and 0.7654321 below. Exact equality later therefore
  // needs a file system that keeps 100-nanosecond steps.
  const FileTime access = k2005 + 1234567;
  const FileTime write = k2005 - 86400 * kTicksPerSecond + 7654321;
  ASSERT_EQ(SetTimes(path, nullptr, &access, &write), 0u);
  FindData found;
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_EQ(found.lastAccessTime, access);
  EXPECT_EQ(found.lastWriteTime, write);

  const FileTime laterWrite = write + 3 * kTicksPerSecond;
  ASSERT_EQ(SetTimes(path, nullptr, nullptr, &laterWrite), 0u);
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_EQ(found.lastAccessTime, access) << "a null time is left alone";
  EXPECT_EQ(found.lastWriteTime, laterWrite);

  const FileTime creation = k2005 - 2 * 86400 * kTicksPerSecond;
  // Only success and the untouched write time are checked; the creation time is not read back.
  ASSERT_EQ(SetTimes(path, &creation, nullptr, nullptr), 0u);
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  EXPECT_EQ(found.lastWriteTime, laterWrite) << "only the creation time was given";
}

TEST_F(FileInfoTest, SetFileTimesOnNoFileFails) {
  const FileTime write = k2005;
  EXPECT_NE(SetFileTimes(INVALID_FILE, nullptr, nullptr, &write), 0u);
}

}  // namespace
}  // namespace vzn
