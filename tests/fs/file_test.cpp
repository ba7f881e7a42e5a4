/*
 * Exercises the file layer from opening by mode letter through reading, seeking and closing to
 * deletion, folders, attributes and aligned memory. Most tests build paths inside a temporary
 * folder and check the layer's answers, partly against the standard library's own view of the
 * disk. Return conventions differ between the calls: byte counts and positions use -1 for failure,
 * DeletePath gives 0 when nothing was deleted, and the attribute calls give 0 for success.
 * Platform sections cover wildcards on Windows, and links, permissions and drive letters on POSIX.
 */
#include "fs/file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::TempFolder;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  std::string Path(const std::string& relative) const { return folder_.Path(relative); }

  // Writes through the layer under test and returns the full path. An existing file of that name
  // is emptied first, because "wb" truncates.
  std::string MakeFile(const std::string& relative, const std::string& content) {
    const std::string path = Path(relative);
    const FileHandle file = OpenFile(path.c_str(), "wb");
    EXPECT_NE(file, INVALID_FILE);
    EXPECT_EQ(WriteBytes(file, content.data(), static_cast<uint32_t>(content.size())),
              static_cast<int64_t>(content.size()));
    EXPECT_TRUE(CloseFile(file));
    return path;
  }

  // Reads at most 256 bytes, so it suits short contents only. Failures come back as text in
  // parentheses, which makes a failed comparison explain itself.
  static std::string Content(const std::string& path) {
    const FileHandle file = OpenFile(path.c_str(), "rb");
    if (file == INVALID_FILE) return "(no file)";
    char buffer[256];
    const int64_t got = ReadBytes(file, buffer, sizeof buffer);
    CloseFile(file);
    return got < 0 ? "(read failed)" : std::string(buffer, static_cast<size_t>(got));
  }

  // Asks the standard library instead of the layer under test, and looks at the owner's write bit
  // alone.
  static bool IsReadOnly(const std::string& path) {
    const auto permissions = std::filesystem::status(TempFolder::Native(path)).permissions();
    return (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
  }

  TempFolder folder_;
};

// What each mode letter does to an existing file and to a missing one.
TEST_F(FileTest, ModeLetterDecidesAccessAndDisposition) {
  struct Case {
    const char* mode;
    bool opensExisting;
    int64_t lengthAfterOpen;  // of the existing file
    bool canRead;
    bool canWrite;
    bool createsMissing;
  };
  // The existing file holds ten bytes, so a length of 10 means kept and 0 means emptied or not
  // opened. "b" empties the file like "wb" but can also read, "v" writes without emptying or
  // creating, and "n" takes new names only. An unknown letter or an empty mode opens nothing.
  const Case cases[] = {
      {"rb", true, 10, true, false, false}, {"wb", true, 0, false, true, true},
      {"b", true, 0, true, true, true},     {"v", true, 10, false, true, false},
      {"n", false, 0, false, false, true},  {"x", false, 0, false, false, false},
      {"", false, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Made again for each mode, as an earlier mode may have emptied or overwritten it.
    const std::string existing = MakeFile("existing", "0123456789");
    const FileHandle file = OpenFile(existing.c_str(), c.mode);
    ASSERT_EQ(file != INVALID_FILE, c.opensExisting);
    if (file != INVALID_FILE) {
      EXPECT_EQ(GetFileLength(file), c.lengthAfterOpen);
      char byte = 'Z';
      // Reading 0 bytes counts as readable. Mode "b" has just emptied the file, so it gives 0
      // here, while a handle without read access gives a negative result.
      EXPECT_EQ(ReadBytes(file, &byte, 1) >= 0, c.canRead);
      EXPECT_EQ(WriteBytes(file, &byte, 1) == 1, c.canWrite);
      EXPECT_TRUE(CloseFile(file));
    } else {
      // A refused open must not have touched the content on its way to failing.
      EXPECT_EQ(Content(existing), "0123456789");
    }
    const std::string missing = Path("missing");
    const FileHandle created = OpenFile(missing.c_str(), c.mode);
    EXPECT_EQ(created != INVALID_FILE, c.createsMissing);
    if (created != INVALID_FILE) {
      EXPECT_TRUE(CloseFile(created));
    }
    EXPECT_EQ(FileExists(missing.c_str()), c.createsMissing);
    // Clears the name so that the next mode finds it missing again. For modes that created nothing
    // this deletes nothing, and the result is ignored.
    DeletePath(missing.c_str());
  }
}

TEST_F(FileTest, ReadsAndWritesReportByteCounts) {
  const std::string path = Path("data.bin");
  const FileHandle file = OpenFile(path.c_str(), "b");
  ASSERT_NE(file, INVALID_FILE);
  // 100000 bytes is more than a 16-bit count can hold. The factor 7 is odd, so the pattern runs
  // through all 256 byte values before it repeats.
  std::vector<unsigned char> written(100000);
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(WriteBytes(file, written.data(), static_cast<uint32_t>(written.size())), 100000);
  EXPECT_EQ(TellPosition(file), 100000);
  EXPECT_EQ(SeekTo(file, 0, SEEK_FROM_START), 0);
  // Ten bytes more than the file holds are asked for. The short count of 100000 must come back as
  // a success, and the surplus is cut off before the comparison.
  std::vector<unsigned char> read(written.size() + 10);
  EXPECT_EQ(ReadBytes(file, read.data(), static_cast<uint32_t>(read.size())), 100000);
  read.resize(written.size());
  EXPECT_EQ(read, written);
  EXPECT_EQ(ReadBytes(file, read.data(), 1), 0) << "0 at the end of the file";
  EXPECT_EQ(ReadBytes(file, read.data(), 0), 0);
  EXPECT_TRUE(CloseFile(file));
}

// 64-bit positions; only a platform error fails, whatever the low half holds.
TEST_F(FileTest, SeekUsesWholeSixtyFourBitPositions) {
  const std::string path = MakeFile("seek.bin", "0123456789");
  const FileHandle file = OpenFile(path.c_str(), "rb");
  ASSERT_NE(file, INVALID_FILE);
  // Two of these positions have a low half of 0xFFFFFFFF, the value by which the Win32 call
  // SetFilePointer signals failure. All of them lie beyond the ten bytes of the file, which is
  // allowed.
  for (int64_t position : {INT64_C(0xFFFFFFFF), INT64_C(0x100000000), INT64_C(0x1FFFFFFFF)}) {
    EXPECT_EQ(SeekTo(file, position, SEEK_FROM_START), position);
    EXPECT_EQ(TellPosition(file), position);
  }
  // Depends on the loop ending at 0x1FFFFFFFF: moving back by that much less 3 lands on 3. The
  // next seek counts from the end, 10 - 4 = 6, where the byte is '6'.
  EXPECT_EQ(SeekTo(file, -INT64_C(0x1FFFFFFFF) + 3, SEEK_FROM_CURRENT), 3);
  EXPECT_EQ(SeekTo(file, -4, SEEK_FROM_END), 6);
  char byte = 0;
  EXPECT_EQ(ReadBytes(file, &byte, 1), 1);
  EXPECT_EQ(byte, '6');
  EXPECT_EQ(SeekTo(file, -1, SEEK_FROM_START), -1);
  EXPECT_EQ(SeekTo(file, 0, static_cast<SeekOrigin>(7)), -1);
  // Seeking past the end has not made the file longer.
  EXPECT_EQ(GetFileLength(file), 10);
  EXPECT_TRUE(CloseFile(file));
}

TEST(FileHandleTest, InvalidHandleFailsEveryOperation) {
  char byte = 0;
  // The failure value is -1 and not 0, since 0 from ReadBytes means the end of the file.
  EXPECT_EQ(ReadBytes(INVALID_FILE, &byte, 1), -1);
  EXPECT_EQ(WriteBytes(INVALID_FILE, &byte, 1), -1);
  EXPECT_EQ(SeekTo(INVALID_FILE, 0, SEEK_FROM_START), -1);
  EXPECT_EQ(TellPosition(INVALID_FILE), -1);
  EXPECT_EQ(GetFileLength(INVALID_FILE), -1);
  EXPECT_FALSE(CloseFile(INVALID_FILE));
}

TEST_F(FileTest, FoldersAreNeitherFilesNorOpenable) {
  const std::string folder = Path("folder");
  ASSERT_TRUE(MakeDirectory(folder.c_str()));
  EXPECT_FALSE(MakeDirectory(folder.c_str())) << "exists already";
  EXPECT_TRUE(IsDirectory(folder.c_str()));
  EXPECT_FALSE(FileExists(folder.c_str()));
  EXPECT_EQ(OpenFile(folder.c_str(), "rb"), INVALID_FILE);
  EXPECT_EQ(OpenFile(folder.c_str(), "wb"), INVALID_FILE);
  // 0 means that nothing was deleted. DeletePath leaves folders alone; they go through
  // RemoveEmptyDirectory.
  EXPECT_EQ(DeletePath(folder.c_str()), 0);
  EXPECT_TRUE(IsDirectory(folder.c_str()));

  const std::string file = MakeFile("file", "x");
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_FALSE(IsDirectory(file.c_str()));
  EXPECT_NE(DeletePath(file.c_str()), 0);
  EXPECT_FALSE(FileExists(file.c_str()));
  EXPECT_EQ(DeletePath(file.c_str()), 0);
}

TEST_F(FileTest, RemoveEmptyDirectoryRemovesOnlyEmptyFolders) {
  const std::string folder = Path("folder");
  const std::string inner = Path("folder\\inner");
  ASSERT_TRUE(MakeDirectory(folder.c_str()));
  ASSERT_TRUE(MakeDirectory(inner.c_str()));
  const std::string file = MakeFile("file", "x");

  // True means that no folder stands at the path afterwards, not that one was removed. A missing
  // name and a plain file therefore both give true, and the file stays.
  EXPECT_TRUE(RemoveEmptyDirectory(Path("missing").c_str())) << "no folder there";
  EXPECT_TRUE(RemoveEmptyDirectory(file.c_str())) << "no folder there";
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_FALSE(RemoveEmptyDirectory(folder.c_str())) << "not empty";
  // The read-only mark must not stop the removal. The inner folder has to go first, since the
  // outer one counts as not empty until then.
  EXPECT_EQ(SetPathAttributes(inner.c_str(), ATTRIBUTE_READONLY), 0u);
  EXPECT_TRUE(RemoveEmptyDirectory(inner.c_str()));
  EXPECT_FALSE(IsDirectory(inner.c_str()));
  EXPECT_TRUE(RemoveEmptyDirectory(folder.c_str()));
  EXPECT_FALSE(IsDirectory(folder.c_str()));
}

TEST_F(FileTest, AttributesSetAndResetReadOnly) {
  const std::string file = MakeFile("file", "x");
  EXPECT_EQ(SetPathAttributes(file.c_str(), ATTRIBUTE_READONLY | ATTRIBUTE_ARCHIVE), 0u);
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_EQ(ResetAttributes(file.c_str()), 0u);
  EXPECT_FALSE(IsReadOnly(file));
  // Failure is any nonzero value; the exact code is left open.
  EXPECT_NE(SetPathAttributes(Path("missing").c_str(), ATTRIBUTE_ARCHIVE), 0u);
  EXPECT_NE(ResetAttributes(Path("missing").c_str()), 0u);
}

TEST_F(FileTest, OverlongPathsOpenNothing) {
  // A name of 400 characters exceeds both the 260 of MAX_PATH on Windows and the 255 bytes that
  // common POSIX file systems allow for one name.
  const std::string path = Path(std::string(400, 'n'));
  EXPECT_EQ(OpenFile(path.c_str(), "wb"), INVALID_FILE);
  EXPECT_FALSE(FileExists(path.c_str()));
  EXPECT_FALSE(MakeDirectory(path.c_str()));
}

#ifdef _WIN32
TEST_F(FileTest, FileExistsMatchesWildcards) {
  MakeFile("a.txt", "x");
  ASSERT_TRUE(MakeDirectory(Path("d.dir").c_str()));
  EXPECT_TRUE(FileExists(Path("*.txt").c_str()));
  EXPECT_TRUE(FileExists(Path("?.txt").c_str()));
  EXPECT_FALSE(FileExists(Path("*.none").c_str()));
  EXPECT_FALSE(FileExists(Path("*.dir").c_str())) << "the first match is a folder";
}
#else
TEST_F(FileTest, BackslashPathsReachTheSystemWithSlashes) {
  const std::string path = MakeFile("seen", "x");
  // The standard library finds the file under its native path, so the backslash was taken as a
  // separator and did not end up in a file name.
  EXPECT_TRUE(std::filesystem::is_regular_file(TempFolder::Native(path)));
  EXPECT_FALSE(FileExists(Path("*").c_str())) << "POSIX takes names literally";
}

// Mode 'n' takes no name that someone else prepared: a link to a file or to a
// missing name stays as it is, and a new file is the owner's alone.
TEST_F(FileTest, NewFileModeNeverGoesThroughALinkAndIsOwnerOnly) {
  const std::string target = MakeFile("target", "kept");
  std::filesystem::create_symlink(TempFolder::Native(target), TempFolder::Native(Path("to_file")));
  std::filesystem::create_symlink(TempFolder::Native(Path("absent")),
                                  TempFolder::Native(Path("to_absent")));
  for (const char* link : {"to_file", "to_absent"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(OpenFile(Path(link).c_str(), "n"), INVALID_FILE);
  }
  EXPECT_EQ(Content(target), "kept");
  // symlink_status looks at the name itself. Nothing there means that opening the dangling link
  // did not create its target.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(TempFolder::Native(Path("absent")))));

  // With the mask cleared, the mode 0600 seen below can only come from the open itself. The old
  // mask returns before any assertion could leave the test early.
  const mode_t saved = umask(0);
  const FileHandle file = OpenFile(Path("fresh").c_str(), "n");
  umask(saved);
  ASSERT_NE(file, INVALID_FILE);
  EXPECT_TRUE(CloseFile(file));
  struct stat info;
  ASSERT_EQ(lstat(TempFolder::Native(Path("fresh")).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A drive-letter path has no POSIX meaning: nothing named "C:" appears in the
// current folder.
TEST(FilePosixTest, DriveLetterPathsOpenNothing) {
  EXPECT_EQ(OpenFile("C:\\vzn_never_created", "wb"), INVALID_FILE);
  // Without a separator this would be an ordinary POSIX file name, so the layer has to refuse the
  // drive prefix itself.
  EXPECT_EQ(OpenFile("c:vzn_never_created", "wb"), INVALID_FILE);
  EXPECT_FALSE(MakeDirectory("C:\\vzn_never_created"));
  EXPECT_FALSE(std::filesystem::exists("C:"));
  EXPECT_FALSE(std::filesystem::exists("c:vzn_never_created"));
}
#endif

TEST(AlignedAllocTest, BlocksAreAlignedWritableAndFreed) {
  // The sizes sit on both sides of the 16-byte alignment. Size 0 must also give a real block that
  // can be freed.
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{4096},
                      size_t{1} << 20}) {
    SCOPED_TRACE(size);
    void* block = AlignedAlloc(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xA5, size);  // the sanitizer sees any overrun
    AlignedFree(block);
  }
  AlignedFree(nullptr);
}

TEST(AlignedAllocTest, SizeNearTheLimitFailsInsteadOfWrapping) {
  EXPECT_EQ(AlignedAlloc(SIZE_MAX), nullptr);
  // Room added for alignment would wrap here: SIZE_MAX - 8 plus 16 comes out as 7, and a tiny
  // block would pass for a huge one.
  EXPECT_EQ(AlignedAlloc(SIZE_MAX - 8), nullptr);
}

}  // namespace
}  // namespace vzn
