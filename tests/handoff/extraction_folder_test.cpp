#include "handoff/extraction_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fs/file.h"
#include "fs/temp_folder.h"
#include "fs/temp_name.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::TempFolder;

// Draws 0x11 first, then 0x22 and after it, for good, 0x33.
int draws = 0;
bool ScriptedSource(void* out, size_t count) {
  static const unsigned char kValues[] = {0x11, 0x22, 0x33};
  std::memset(out, kValues[draws < 2 ? draws : 2], count);
  ++draws;
  return true;
}

unsigned char fixedValue = 0;
bool FixedSource(void* out, size_t count) {
  std::memset(out, fixedValue, count);
  return true;
}

class ExtractionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    draws = 0;
  }

  // The folder that a draw of value v names.
  std::string Named(unsigned char v) const {
    fixedValue = v;
    char name[PATH_BUFFER_SIZE];
    EXPECT_TRUE(MakeRandomName(folder_.Path("").c_str(), "", FixedSource, name));
    return name;
  }

  static bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(TempFolder::Native(path)));
  }

  TempFolder folder_;
};

TEST_F(ExtractionFolderTest, CreatesARandomlyNamedFolderAndItsTempFolder) {
  char folder[PATH_BUFFER_SIZE];
  ASSERT_TRUE(CreateExtractionFolder(folder_.Path("").c_str(), folder, ScriptedSource));
  EXPECT_EQ(std::string(folder), Named(0x11) + "\\Temp");
  EXPECT_TRUE(IsDirectory(folder));

  // The real source: a second run at the same moment gets a folder of its own.
  char first[PATH_BUFFER_SIZE];
  char second[PATH_BUFFER_SIZE];
  const std::string bare = folder_.Path("").substr(0, folder_.Path("").size() - 1);
  ASSERT_TRUE(CreateExtractionFolder(bare.c_str(), first));
  ASSERT_TRUE(CreateExtractionFolder(bare.c_str(), second));
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).compare(0, bare.size() + 1, bare + "\\"), 0) << first;
}

// Someone else's folder, file or link at a drawn name is passed over and left
// as it is; the run still gets its folder.
TEST_F(ExtractionFolderTest, PassesOverNamesThatAreThereAlready) {
  std::filesystem::create_directory(TempFolder::Native(Named(0x11)));
  std::filesystem::create_directory(TempFolder::Native(Named(0x11) + "\\Temp"));
  std::ofstream(TempFolder::Native(Named(0x22))) << "planted";
  char folder[PATH_BUFFER_SIZE];
  ASSERT_TRUE(CreateExtractionFolder(folder_.Path("").c_str(), folder, ScriptedSource));
  EXPECT_EQ(std::string(folder), Named(0x33) + "\\Temp");
  EXPECT_TRUE(std::filesystem::is_empty(TempFolder::Native(Named(0x11) + "\\Temp")));
  EXPECT_TRUE(std::filesystem::is_regular_file(TempFolder::Native(Named(0x22))));
}

TEST_F(ExtractionFolderTest, FailsWhenNoFolderCanBeMade) {
  char folder[PATH_BUFFER_SIZE];
  // Every draw taken: a bounded number of attempts, then a failure.
  std::ofstream(TempFolder::Native(Named(0x11)));
  std::ofstream(TempFolder::Native(Named(0x22)));
  std::ofstream(TempFolder::Native(Named(0x33)));
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("").c_str(), folder, ScriptedSource));
  EXPECT_EQ(draws, RANDOM_NAME_ATTEMPTS);
  // No base, or no room for the name.
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("missing").c_str(), folder));
  const std::string deep = folder_.Path(std::string(PATH_CAPACITY - 20, 'b'));
  EXPECT_FALSE(CreateExtractionFolder(deep.c_str(), folder));
}

#ifndef _WIN32
TEST_F(ExtractionFolderTest, PassesOverLinksAtADrawnName) {
  const std::string elsewhere = folder_.Path("elsewhere");
  std::filesystem::create_directory(TempFolder::Native(elsewhere));
  std::filesystem::create_directory_symlink(TempFolder::Native(elsewhere),
                                            TempFolder::Native(Named(0x11)));
  std::filesystem::create_symlink(TempFolder::Native(folder_.Path("missing")),
                                  TempFolder::Native(Named(0x22)));
  char folder[PATH_BUFFER_SIZE];
  ASSERT_TRUE(CreateExtractionFolder(folder_.Path("").c_str(), folder, ScriptedSource));
  EXPECT_EQ(std::string(folder), Named(0x33) + "\\Temp");
  EXPECT_TRUE(std::filesystem::is_empty(TempFolder::Native(elsewhere)));
  EXPECT_FALSE(Exists(folder_.Path("missing")));
}

// Only the owner may enter, whatever the umask says.
TEST_F(ExtractionFolderTest, FoldersAreTheOwnersAlone) {
  char folder[PATH_BUFFER_SIZE];
  const mode_t saved = umask(0277);
  const bool created = CreateExtractionFolder(folder_.Path("").c_str(), folder, ScriptedSource);
  umask(saved);
  ASSERT_TRUE(created);
  for (const std::string& path : {Named(0x11), std::string(folder)}) {
    struct stat info;
    ASSERT_EQ(lstat(TempFolder::Native(path).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << path;
  }
}
#endif

}  // namespace
}  // namespace vzn
