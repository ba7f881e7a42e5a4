#include "handoff/extraction_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "fs/file.h"
#include "fs/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::TempFolder;

class ExtractionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  static bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(TempFolder::Native(path)));
  }

  TempFolder folder_;
};

// base, up to 8 digits, "\Temp".
void ExpectFolderName(const std::string& base, const std::string& name) {
  ASSERT_EQ(name.compare(0, base.size(), base), 0) << name;
  const std::string rest = name.substr(base.size());
  const size_t digits = rest.find('\\');
  ASSERT_NE(digits, std::string::npos) << name;
  EXPECT_GE(digits, 1u) << name;
  EXPECT_LE(digits, 8u) << name;
  for (size_t i = 0; i < digits; ++i)
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(rest[i]))) << name;
  EXPECT_EQ(rest.substr(digits), "\\Temp") << name;
}

TEST_F(ExtractionFolderTest, NamesANumberedTempFolderUnderTheBase) {
  const std::string base = folder_.Path("");
  char name[PATH_BUFFER_SIZE];
  ASSERT_TRUE(MakeTempFolderName(base.c_str(), name));
  ExpectFolderName(base, name);
  EXPECT_FALSE(IsDirectory(name));

  const std::string bare = base.substr(0, base.size() - 1);
  ASSERT_TRUE(MakeTempFolderName(bare.c_str(), name));
  ExpectFolderName(bare + "\\", name) ;
}

// A taken name is retried until the clock's second changes.
TEST_F(ExtractionFolderTest, SkipsAFolderThatExists) {
  const std::string base = folder_.Path("");
  char first[PATH_BUFFER_SIZE];
  char second[PATH_BUFFER_SIZE];
  ASSERT_TRUE(MakeTempFolderName(base.c_str(), first));
  ASSERT_TRUE(CreateExtractionFolder(first));
  ASSERT_TRUE(MakeTempFolderName(base.c_str(), second));
  EXPECT_STRNE(first, second);
  ExpectFolderName(base, second);
}

TEST_F(ExtractionFolderTest, NamesThatDoNotFitFail) {
  const std::string base = folder_.Path(std::string(PATH_CAPACITY - 20, 'b'));
  char name[PATH_BUFFER_SIZE];
  EXPECT_FALSE(MakeTempFolderName(base.c_str(), name));
}

TEST_F(ExtractionFolderTest, CreatesTheNumberedFolderAndItsTempFolder) {
  const std::string folder = folder_.Path("12345678\\Temp");
  ASSERT_TRUE(CreateExtractionFolder(folder.c_str()));
  EXPECT_TRUE(IsDirectory(folder.c_str()));
}

// Someone else's folder, file or link at the numbered name is never used.
TEST_F(ExtractionFolderTest, RefusesANumberedFolderThatIsThereAlready) {
  std::filesystem::create_directory(TempFolder::Native(folder_.Path("111")));
  std::ofstream(TempFolder::Native(folder_.Path("111\\planted.txt")));
  std::ofstream(TempFolder::Native(folder_.Path("222")));
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("111\\Temp").c_str()));
  EXPECT_FALSE(Exists(folder_.Path("111\\Temp")));
  EXPECT_TRUE(Exists(folder_.Path("111\\planted.txt")));
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("222\\Temp").c_str()));
}

#ifndef _WIN32
TEST_F(ExtractionFolderTest, RefusesALinkAtTheNumberedName) {
  const std::string elsewhere = folder_.Path("elsewhere");
  std::filesystem::create_directory(TempFolder::Native(elsewhere));
  std::filesystem::create_directory_symlink(TempFolder::Native(elsewhere),
                                            TempFolder::Native(folder_.Path("333")));
  std::filesystem::create_symlink(TempFolder::Native(folder_.Path("missing")),
                                  TempFolder::Native(folder_.Path("444")));
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("333\\Temp").c_str()));
  EXPECT_FALSE(Exists(elsewhere + "\\Temp"));
  EXPECT_FALSE(CreateExtractionFolder(folder_.Path("444\\Temp").c_str()));
  EXPECT_FALSE(Exists(folder_.Path("missing")));
}

// Only the owner may enter, whatever the umask says.
TEST_F(ExtractionFolderTest, FoldersAreTheOwnersAlone) {
  const mode_t saved = umask(0277);
  const bool created = CreateExtractionFolder(folder_.Path("555\\Temp").c_str());
  umask(saved);
  ASSERT_TRUE(created);
  for (const char* relative : {"555", "555\\Temp"}) {
    struct stat info;
    ASSERT_EQ(lstat(TempFolder::Native(folder_.Path(relative)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << relative;
  }
}
#endif

}  // namespace
}  // namespace vzn
