#include "fs/temp_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::TempFolder;

// A stand-in for the system's randomness: each draw fills the buffer with one
// byte value from the script, and the last value repeats once it runs out.
struct Script {
  static std::vector<unsigned char> values;
  static int draws;
  static bool Source(void* out, size_t count) {
    const size_t index = static_cast<size_t>(draws) < values.size() ? draws : values.size() - 1;
    std::memset(out, values[index], count);
    ++draws;
    return true;
  }
  static void Set(std::vector<unsigned char> script) {
    values = std::move(script);
    draws = 0;
  }
};
std::vector<unsigned char> Script::values;
int Script::draws = 0;

bool FailingSource(void*, size_t) { return false; }

// The name that the value v of the script gives.
std::string NameOf(const std::string& folder, unsigned char v, const char* suffix) {
  Script::Set({v});
  char name[PATH_BUFFER_SIZE];
  EXPECT_TRUE(MakeRandomName(folder.c_str(), suffix, Script::Source, name));
  return name;
}

TEST(MakeRandomNameTest, EightCharactersOfFiveBitsEach) {
  struct Case {
    unsigned char value;  // of all five bytes
    const char* folder;
    const char* suffix;
    const char* name;
  };
  const Case cases[] = {
      {0x00, "C:\\tmp", ".~cx", "C:\\tmp\\00000000.~cx"},
      {0xFF, "C:\\tmp\\", "", "C:\\tmp\\vvvvvvvv"},
      // 0x4242424242: the lowest five bits come first.
      {0x42, "", "", "2ig44198"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameOf(c.folder, c.value, c.suffix), c.name);
  }
}

TEST(MakeRandomNameTest, FailsWhenTheSourceFailsOrTheNameDoesNotFit) {
  char name[PATH_BUFFER_SIZE];
  EXPECT_FALSE(MakeRandomName("C:\\tmp", "", FailingSource, name));
  const std::string folder(PATH_CAPACITY - RANDOM_NAME_LENGTH - 4, 'a');
  Script::Set({1});
  EXPECT_TRUE(MakeRandomName(folder.c_str(), "", Script::Source, name));
  EXPECT_FALSE(MakeRandomName(folder.c_str(), ".~cx", Script::Source, name));
}

class TempNameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  std::string Base() const { return folder_.Path("base"); }

  // What someone else may have put at a name: a file, a folder, and on POSIX
  // links to a file and to a missing name.
  void PlantAt(const std::string& name, int kind) {
    const auto path = TempFolder::Native(name);
    switch (kind) {
      case 0: std::ofstream(path) << "planted"; break;
      case 1: std::filesystem::create_directory(path); break;
      case 2: std::filesystem::create_symlink(TempFolder::Native(Planted()), path); break;
      default: std::filesystem::create_symlink(TempFolder::Native(folder_.Path("absent")), path); break;
    }
  }
#ifdef _WIN32
  static constexpr int kPlantKinds = 2;
#else
  static constexpr int kPlantKinds = 4;
#endif

  std::string Planted() const { return folder_.Path("planted.txt"); }

  void ExpectPlantedIntact(const std::string& name, int kind) {
    const auto status = std::filesystem::symlink_status(TempFolder::Native(name));
    EXPECT_TRUE(kind == 1 ? std::filesystem::is_directory(status) && std::filesystem::is_empty(TempFolder::Native(name))
                : kind == 0 ? std::filesystem::is_regular_file(status)
                            : std::filesystem::is_symlink(status));
    std::ifstream in(TempFolder::Native(Planted()));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "planted");
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(TempFolder::Native(folder_.Path("absent")))));
  }

  void SetUpBase() {
    ASSERT_TRUE(MakeDirectory(Base().c_str()));
    std::ofstream(TempFolder::Native(Planted())) << "planted";
  }

  TempFolder folder_;
};

// A taken name is passed over at once for the next draw, and what stands
// there is neither opened nor changed.
TEST_F(TempNameTest, TakenNamesArePassedOverAndLeftAlone) {
  SetUpBase();
  for (int kind = 0; kind < kPlantKinds; ++kind) {
    SCOPED_TRACE(kind);
    const unsigned char taken = static_cast<unsigned char>(0x10 + kind);
    const unsigned char free = static_cast<unsigned char>(0x20 + kind);
    const std::string takenFile = NameOf(Base(), taken, ".~cx");
    const std::string takenFolder = NameOf(Base(), taken, "");
    PlantAt(takenFile, kind);
    PlantAt(takenFolder, kind);

    char name[PATH_BUFFER_SIZE];
    Script::Set({taken, free});
    const FileHandle file = CreateTempFile(Base().c_str(), ".~cx", name, Script::Source);
    ASSERT_NE(file, INVALID_FILE);
    EXPECT_EQ(WriteBytes(file, "new", 3), 3);
    EXPECT_TRUE(CloseFile(file));
    EXPECT_EQ(name, NameOf(Base(), free, ".~cx"));
    ExpectPlantedIntact(takenFile, kind);

    Script::Set({taken, free});
    ASSERT_TRUE(CreateTempFolder(Base().c_str(), name, Script::Source));
    EXPECT_EQ(name, NameOf(Base(), free, ""));
    EXPECT_TRUE(IsDirectory(name));
    ExpectPlantedIntact(takenFolder, kind);
  }
}

// When every draw is taken, the attempts end: a clear failure, no spinning.
TEST_F(TempNameTest, GivesUpAfterABoundedNumberOfTakenNames) {
  SetUpBase();
  PlantAt(NameOf(Base(), 7, ".~cx"), 0);
  PlantAt(NameOf(Base(), 7, ""), 0);
  char name[PATH_BUFFER_SIZE];
  Script::Set({7});
  EXPECT_EQ(CreateTempFile(Base().c_str(), ".~cx", name, Script::Source), INVALID_FILE);
  EXPECT_EQ(Script::draws, RANDOM_NAME_ATTEMPTS);
  Script::Set({7});
  EXPECT_FALSE(CreateTempFolder(Base().c_str(), name, Script::Source));
  EXPECT_EQ(Script::draws, RANDOM_NAME_ATTEMPTS);
  EXPECT_EQ(CreateTempFile(Base().c_str(), ".~cx", name, FailingSource), INVALID_FILE);
  EXPECT_FALSE(CreateTempFolder(folder_.Path("missing").c_str(), name));
}

// Two runs in the same moment get names of their own.
TEST_F(TempNameTest, SystemRandomnessGivesDistinctNames) {
  SetUpBase();
  char first[PATH_BUFFER_SIZE];
  char second[PATH_BUFFER_SIZE];
  const FileHandle a = CreateTempFile(Base().c_str(), ".~cx", first);
  const FileHandle b = CreateTempFile(Base().c_str(), ".~cx", second);
  ASSERT_NE(a, INVALID_FILE);
  ASSERT_NE(b, INVALID_FILE);
  CloseFile(a);
  CloseFile(b);
  EXPECT_STRNE(first, second);
  ASSERT_TRUE(CreateTempFolder(Base().c_str(), first));
  ASSERT_TRUE(CreateTempFolder(Base().c_str(), second));
  EXPECT_STRNE(first, second);
}

}  // namespace
}  // namespace vzn
