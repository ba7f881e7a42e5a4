/*
 * Stamps a file in a temporary folder through SetDosFileTime and reads the time back through the
 * file system, so the call is checked by what the file really holds. A stamp that is no date must
 * be refused with an error code.
 */
#include "archive/file_times.h"

#include <gtest/gtest.h>

#include "fs/file_info.h"
#include "fs/temp_folder.h"

namespace vzn {
namespace {

constexpr uint32_t kStamp = 0x328753C1;  // 7 April 2005, 10:30:02, local time

TEST(SetDosFileTime, SetsTheLocalStampAsUtc) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = folder.Path("stamped.txt");
  FileHandle file = OpenFile(path.c_str(), "w");
  ASSERT_NE(file, INVALID_FILE);
  EXPECT_EQ(SetDosFileTime(file, kStamp), 0u);
  CloseFile(file);
  FindData found;
  ASSERT_TRUE(GetFindData(path.c_str(), found));
  FileTime expected;
  ASSERT_TRUE(DosTimeToUtc(kStamp, expected));
  EXPECT_EQ(found.lastWriteTime, expected);
  // The way back is exact because DOS times count seconds in steps of two and 02 is even.
  FileTime local;
  uint32_t back;
  ASSERT_TRUE(UtcFileTimeToLocal(found.lastWriteTime, local));
  ASSERT_TRUE(FileTimeToDosTime(local, back));
  EXPECT_EQ(back, kStamp);
}

TEST(SetDosFileTime, RefusesAStampThatIsNoDate) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  FileHandle file = OpenFile(folder.Path("x").c_str(), "w");
  ASSERT_NE(file, INVALID_FILE);
  EXPECT_EQ(SetDosFileTime(file, 0), TIME_NOT_CONVERTIBLE);  // month 0
  CloseFile(file);
}

}  // namespace
}  // namespace vzn
