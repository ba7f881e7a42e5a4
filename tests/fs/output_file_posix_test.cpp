// Links planted in the output tree: never followed, never written through.
#include "fs/output_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

std::string Native(const std::string& path) { return TempFolder::Native(path).string(); }

std::string Read(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(no file)";
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(Native(path), std::ios::binary) << content;
}

bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(Native(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class OutputLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dest_.Ready() && outside_.Ready());
    base_ = dest_.Path("");
    base_.pop_back();
    Write(outside_.Path("victim.txt"), "victim's own");
    ASSERT_EQ(chmod(Native(outside_.Path("victim.txt")).c_str(), 0444), 0);
  }

  void Plant(const std::string& name, const std::string& target) {
    ASSERT_EQ(symlink(Native(target).c_str(), Native(dest_.Path(name)).c_str()), 0);
  }

  bool Extract(const std::string& relative, const std::string& content) {
    OutputFile output;
    if (!BeginOutputFile(base_.c_str(), relative.c_str(), output)) return false;
    WriteBytes(output.file, content.data(), static_cast<uint32_t>(content.size()));
    return CommitOutputFile(output, true, ATTRIBUTE_ARCHIVE);
  }

  TempFolder dest_;
  TempFolder outside_;
  std::string base_;
};

TEST_F(OutputLinkTest, FolderLinksAreRefusedAndNamed) {
  Plant("sub", outside_.Path(""));
  EXPECT_FALSE(Extract("sub\\x", "planted"));
  EXPECT_FALSE(MakeOutputFolder(base_.c_str(), "sub\\deeper", 0));
  EXPECT_EQ(Read(outside_.Path("x")), "(no file)");
  EXPECT_FALSE(std::filesystem::exists(TempFolder::Native(outside_.Path("deeper"))));
  char link[PATH_BUFFER_SIZE];
  ASSERT_TRUE(FindLinkBelow(base_.c_str(), "sub\\x", link));
  EXPECT_EQ(std::string(link), dest_.Path("sub"));
  EXPECT_FALSE(FindLinkBelow(base_.c_str(), "plain\\x", link));
}

// A folder that held the last file is moved out of the destination and a
// link to it takes its place, at any depth: the next file, which a path that
// follows links would put beside the first, is refused.
TEST_F(OutputLinkTest, AFolderSwappedForALinkBetweenTwoFilesIsRefused) {
  struct Case {
    const char* folder;
    const char* second;  // where the second file would land in the moved folder
  };
  const Case cases[] = {{"a", "b\\c\\second"}, {"a\\b", "c\\second"}, {"a\\b\\c", "second"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(Extract("a\\b\\c\\first", "first"));
    const std::string moved = outside_.Path("moved");
    ASSERT_EQ(rename(Native(dest_.Path(c.folder)).c_str(), Native(moved).c_str()), 0);
    Plant(c.folder, moved);
    EXPECT_FALSE(Extract("a\\b\\c\\second", "second"));
    EXPECT_FALSE(MakeOutputFolder(base_.c_str(), "a\\b\\c\\deeper", 0));
    std::string landing = outside_.Path("moved\\" + std::string(c.second));
    EXPECT_EQ(Read(landing), "(no file)");
    landing.replace(landing.size() - 6, 6, "deeper");
    EXPECT_FALSE(std::filesystem::exists(TempFolder::Native(landing)));
    char link[PATH_BUFFER_SIZE];
    ASSERT_TRUE(FindLinkBelow(base_.c_str(), "a\\b\\c\\second", link));
    EXPECT_EQ(std::string(link), dest_.Path(c.folder));
    std::filesystem::remove_all(TempFolder::Native(dest_.Path("a")));
    std::filesystem::remove_all(TempFolder::Native(moved));
  }
}

// The link itself gives way; its target keeps its content and its mode.
TEST_F(OutputLinkTest, FinalLinksAndHardLinksAreReplacedNotWrittenThrough) {
  struct Case {
    const char* name;
    bool hardLink;
    std::string target;
  };
  const Case cases[] = {
      {"README", false, outside_.Path("victim.txt")},
      {"dangling", false, outside_.Path("not-yet")},
      {"hard", true, outside_.Path("victim.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hardLink) {
      // Hard links to another's file need protected_hardlinks off or ownership.
      ASSERT_EQ(link(Native(c.target).c_str(), Native(dest_.Path(c.name)).c_str()), 0);
    } else {
      Plant(c.name, c.target);
    }
    ASSERT_TRUE(Extract(c.name, "from the archive"));
    EXPECT_FALSE(IsLink(dest_.Path(c.name)));
    EXPECT_EQ(Read(dest_.Path(c.name)), "from the archive");
  }
  EXPECT_EQ(Read(outside_.Path("victim.txt")), "victim's own");
  EXPECT_EQ(Read(outside_.Path("not-yet")), "(no file)");
  struct stat info;
  ASSERT_EQ(stat(Native(outside_.Path("victim.txt")).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// The destination as given is the person's choice, a link included.
TEST_F(OutputLinkTest, TheDestinationItselfMayBeALink) {
  Plant("to-outside", outside_.Path(""));
  const std::string base = dest_.Path("to-outside");
  OutputFile output;
  ASSERT_TRUE(BeginOutputFile(base.c_str(), "chosen.txt", output));
  ASSERT_TRUE(CommitOutputFile(output, false, 0));
  EXPECT_EQ(Read(outside_.Path("chosen.txt")), "");
}

}  // namespace
}  // namespace vzn
