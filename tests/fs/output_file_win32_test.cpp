// Reparse points (links and junctions) planted in the output tree are refused
// or replaced as themselves, never followed.
#include <windows.h>

#include "fs/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

class OutputLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dest_.Ready() && outside_.Ready());
    base_ = dest_.Path("");
    base_.pop_back();
  }

  // Creating links needs a privilege or developer mode, and a system newer
  // than the one the build targets; some stand-ins report success without
  // making one. Without a real link there is nothing to test.
  bool Plant(const std::string& name, const std::string& target, bool folder) {
    using CreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    constexpr DWORD kFolderLink = 1;
    const auto create = reinterpret_cast<CreateLink>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
    const std::string link = dest_.Path(name);
    return create != nullptr && create(link.c_str(), target.c_str(), folder ? kFolderLink : 0) &&
           GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES &&
           (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  TempFolder dest_;
  TempFolder outside_;
  std::string base_;
};

TEST_F(OutputLinkTest, FolderLinksAreRefusedAndNamed) {
  std::string target = outside_.Path("");
  target.pop_back();  // a link's target names the folder without a trailing '\'
  if (!Plant("sub", target, true)) GTEST_SKIP() << "no symbolic links here";
  OutputFile output;
  EXPECT_FALSE(BeginOutputFile(base_.c_str(), "sub\\x", output));
  EXPECT_FALSE(MakeOutputFolder(base_.c_str(), "sub\\deeper", 0));
  EXPECT_EQ(GetFileAttributesA(outside_.Path("x").c_str()), INVALID_FILE_ATTRIBUTES);
  char link[PATH_BUFFER_SIZE];
  ASSERT_TRUE(FindLinkBelow(base_.c_str(), "sub\\x", link));
  EXPECT_EQ(std::string(link), dest_.Path("sub"));
}

TEST_F(OutputLinkTest, AFileLinkIsReplacedAndItsTargetKept) {
  const std::string victim = outside_.Path("victim.txt");
  const HANDLE file = CreateFileA(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "own", 3, &written, nullptr);
  CloseHandle(file);
  if (!Plant("README", victim, false)) {
    SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "no symbolic links here";
  }
  OutputFile output;
  ASSERT_TRUE(BeginOutputFile(base_.c_str(), "README", output));
  EXPECT_EQ(WriteBytes(output.file, "new", 3), 3);
  ASSERT_TRUE(CommitOutputFile(output, true, ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA(dest_.Path("README").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  const FileHandle kept = OpenFile(victim.c_str(), "r");
  ASSERT_NE(kept, INVALID_FILE);
  char content[8] = {};
  EXPECT_EQ(ReadBytes(kept, content, sizeof content), 3);
  CloseFile(kept);
  EXPECT_EQ(std::string(content), "own");
  EXPECT_NE(GetFileAttributesA(victim.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can go
}

}  // namespace
}  // namespace vzn
