#include "fs/executable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

// The path comes in the engine's form, as the rest of the file layer takes it.
TEST(ExecutableFileTest, SetsTheExecuteBitsOfAnEnginePath) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = folder.Path("installer");
  std::ofstream(TempFolder::Native(path)) << "program";
  ASSERT_EQ(chmod(TempFolder::Native(path).c_str(), 0600), 0);
  ASSERT_TRUE(MarkExecutable(path.c_str()));
  struct stat info;
  ASSERT_EQ(stat(TempFolder::Native(path).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_FALSE(MarkExecutable(folder.Path("missing").c_str()));
}

}  // namespace
}  // namespace vzn
