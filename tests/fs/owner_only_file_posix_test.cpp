/*
 * Checks that WriteOwnerOnlyFile leaves a file with mode 0600 and exactly the given bytes, whether
 * or not the file was there before, and that a failure comes with a reason. Each test uses its own
 * temporary folder and converts the path to native form first.
 */
#include "fs/owner_only_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask 07777 drops the file type and keeps the permission bits. A failed stat gives 0, which
// cannot pass for 0600.
mode_t Mode(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(OwnerOnlyFileTest, ANewFileIsTheOwnersAloneWhateverTheMask) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = TempFolder::Native(folder.Path("key")).string();
  // The mask belongs to the whole process, so it is put back before an assertion can leave the
  // test. With 0 it strips nothing, so 0600 must come from the function itself.
  const mode_t previous = umask(0);
  const char* reason = nullptr;
  const bool written = WriteOwnerOnlyFile(path.c_str(), "secret", 6, &reason);
  umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Contents(path), "secret");
}

// The mode is narrowed before the secret goes in, and the old bytes go.
TEST(OwnerOnlyFileTest, AnExistingReadableFileIsNarrowedAndReplaced) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = TempFolder::Native(folder.Path("key")).string();
  // This text is longer than "new", so old bytes left behind would show after it.
  std::ofstream(path) << "an older and longer text";
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  const char* reason = nullptr;
  ASSERT_TRUE(WriteOwnerOnlyFile(path.c_str(), "new", 3, &reason));
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Contents(path), "new");
}

TEST(OwnerOnlyFileTest, AFailureSaysWhy) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = TempFolder::Native(folder.Path("missing\\key")).string();
  const char* reason = nullptr;
  EXPECT_FALSE(WriteOwnerOnlyFile(path.c_str(), "secret", 6, &reason));
  ASSERT_NE(reason, nullptr);
  EXPECT_STREQ(reason, std::strerror(ENOENT));
}

}  // namespace
}  // namespace vzn
