#include "archive/volume_set.h"

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "pack/container/volume_names.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

TEST(ReplaceVolumeExtension, FormsTheNamesOfTheSet) {
  const struct {
    const char* first;
    uint32_t counter;
    const char* name;
  } cases[] = {
      {"setup.exe", 1, "setup.001"},     {"setup.001", 2, "setup.002"},  {"setup.009", 10, "setup.010"},
      {"setup.099", 100, "setup.100"},   {"setup.999", 1000, "setup.1000"}, {"archive", 1, "archive.001"},
      {"a.b.c", 1, "a.b.001"},
  };
  for (const auto& c : cases) {
    char name[PATH_BUFFER_SIZE];
    std::snprintf(name, sizeof name, "%s", c.first);
    ASSERT_TRUE(ReplaceVolumeExtension(name, c.counter));
    EXPECT_STREQ(name, c.name);
    // The writer names the volumes it writes the same way.
    std::string written;
    ASSERT_TRUE(VolumeName(std::string("dir.x\\") + c.first, c.counter, &written));
    EXPECT_EQ(written, std::string("dir.x\\") + c.name);
  }
  char full[PATH_BUFFER_SIZE];
  std::snprintf(full, sizeof full, "%s", std::string(PATH_CAPACITY - 2, 'n').c_str());
  EXPECT_FALSE(ReplaceVolumeExtension(full, 1));
  EXPECT_EQ(std::string(full), std::string(PATH_CAPACITY - 2, 'n'));
}

using VolumeSetTest = EngineTest;

TEST_F(VolumeSetTest, AStoredFileSplitOverThreeVolumesExtracts) {
  const std::string path = Write(ThreeVolumes());
  ASSERT_TRUE(Exists(folder.Path("test.002")));
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(path, Options(out)), 0);
  EXPECT_TRUE(Contents(out + "\\big.bin") == kBig);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt", "big.bin", "c.txt"}));
  EXPECT_EQ(recorder.DoneNames(), (std::vector<std::string>{"a.txt", "big.bin", "c.txt"}));
  // Each volume is announced; the split file counts once, in its first volume.
  EXPECT_EQ(recorder.operationCodes, std::vector<int32_t>(3, ANNOUNCE_EXTRACT_VOLUMES));
  EXPECT_EQ(recorder.totals, (std::vector<uint64_t>{5 + kBig.size(), 0, 5}));
  EXPECT_TRUE(recorder.volumePrompts.empty());

  // The next operation starts from the first volume again.
  archive.Test();
  EXPECT_EQ(archive.GetResult(), 0);
  EXPECT_EQ(recorder.done.size(), 6u);
  EXPECT_EQ(recorder.operationCodes.back(), ANNOUNCE_TEST_VOLUMES);
}

// The prompt names the missing volume and its number; it comes again while
// the folder given does not hold the volume. The volumes after it are
// looked for beside it.
TEST_F(VolumeSetTest, ThePromptRepeatsUntilTheFolderHoldsTheVolume) {
  const std::string path = Write(ThreeVolumes());
  std::filesystem::create_directories(Native(folder.Path("moved")));
  std::filesystem::create_directories(Native(folder.Path("empty")));
  for (const char* name : {"test.001", "test.002"})
    std::filesystem::rename(Native(folder.Path(name)), Native(folder.Path(std::string("moved\\") + name)));
  recorder.volumeFolders = {folder.Path("empty"), folder.Path("moved\\")};
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(path, Options(out)), 0);
  EXPECT_EQ(recorder.volumePrompts,
            (std::vector<std::string>{folder.Path("test.001"), folder.Path("empty\\test.001")}));
  EXPECT_EQ(recorder.volumeNumbers, (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(Contents(out + "\\big.bin") == kBig);
  EXPECT_EQ(Contents(out + "\\c.txt"), "gamma");
}

// Inside a split file that is not encrypted, a volume that cannot be had
// cuts the file short: damaged data, and no partial file.
TEST_F(VolumeSetTest, AVolumeMissingInsideAFileWithNoOneToAskIs9964AndLeavesNoPartialFile) {
  const std::string path = Write(ThreeVolumes());
  ASSERT_TRUE(std::filesystem::remove(Native(folder.Path("test.001"))));
  table.onNextVolume = {};
  archive.SetCallbacks(&table);
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(path, Options(out)), RESULT_INVALID_DATA);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt"}));

  table = recorder.Table();  // declines: no folders scripted
  archive.SetCallbacks(&table);
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("declined"))), RESULT_STOPPED);
  EXPECT_EQ(Tree(folder.Path("declined")), (std::vector<std::string>{"a.txt"}));
}

// A next volume that does not open with the entry's next part is damage:
// its first file is never taken as the rest of the entry.
TEST_F(VolumeSetTest, ANextVolumeWithoutTheContinuedPartIs9964) {
  const std::string path = Write(ThreeVolumes());
  ArchiveDescription other = ThreeVolumes();
  other.items.erase(other.items.begin(), other.items.begin() + 2);  // c.txt only
  other.items.push_back(StampedFile("d.txt", "delta"));
  other.multiVolume = true;
  Write(other, "other.vzn");
  Put(folder.Path("test.001"), Contents(folder.Path("other.vzn")));
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(path, Options(out)), RESULT_INVALID_DATA);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt"}));
}

// The counter bounds a set that never ends.
TEST_F(VolumeSetTest, TheVolumeCounterHasALimit) {
  archive.Open(Write(ThreeVolumes()).c_str());
  archive.volumes.volumeCounter = VOLUME_COUNTER_LIMIT;
  EXPECT_FALSE(archive.volumes.NextVolumeName(false));
  EXPECT_EQ(archive.GetResult(), 0);
  EXPECT_FALSE(archive.volumes.NextVolumeName(true));
  EXPECT_EQ(archive.GetResult(), RESULT_INVALID_DATA);
}

}  // namespace
}  // namespace vzn::testing
