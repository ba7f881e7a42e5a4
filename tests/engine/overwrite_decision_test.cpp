/*
 * Extracts one-entry archives over an existing out\a.txt and tells from its contents which side
 * won: Existing writes "old", the entry holds "new". The choice falls in one of three ways: by
 * comparing times, by the answer of the overwrite callback, or by a switch that replaces without
 * asking. The recorder hands out the queued answers and keeps the incoming entries it was asked
 * about, so a test can also prove that no question was put.
 */
#include <gtest/gtest.h>

#include "archive/file_times.h"
#include "engine/engine_fixture.h"
#include "fs/file_info.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

class OverwriteDecisionTest : public EngineTest {
 protected:
  // out\a.txt with the contents "old", last written at the DOS stamp.
  std::string Existing(uint32_t dosTime) {
    const std::string path = folder.Path("out\\a.txt");
    Put(path, "old");
    // The stamp comes after the contents, since writing them sets the last write time to the
    // present.
    const FileHandle file = OpenFile(path.c_str(), "v");
    EXPECT_NE(file, INVALID_FILE);
    EXPECT_EQ(SetDosFileTime(file, dosTime), 0u);
    CloseFile(file);
    return path;
  }

  std::string OneFile(uint32_t dosTime = kStamp) {
    ArchiveDescription described;
    described.items.push_back(StampedFile("a.txt", "new", dosTime));
    return Write(described);
  }
};

// Modes 1 and 2 compare the entry's stamp with the file's: only a strictly
// newer entry replaces it; a missing file is extracted by mode 1 only.
TEST_F(OverwriteDecisionTest, NewerThanExistingReplacesOnlyOlderFiles) {
  const std::string path = OneFile();
  const struct {
    uint32_t mode;
    int existing;  // 0 none, else the file's stamp relative to the entry's
    bool replaced;
  } cases[] = {
      {OVERWRITE_MISSING_OR_OLDER, 0, true},  {OVERWRITE_EXISTING_OLDER, 0, false},
      {OVERWRITE_MISSING_OR_OLDER, -1, true}, {OVERWRITE_EXISTING_OLDER, -1, true},
      {OVERWRITE_MISSING_OR_OLDER, 2, false}, {OVERWRITE_EXISTING_OLDER, 2, false},  // equal
      {OVERWRITE_MISSING_OR_OLDER, 1, false},
  };
  for (const auto& c : cases) {
    // Each case starts without the folder; otherwise a file left by the case before would stand in
    // where existing is 0.
    std::filesystem::remove_all(Native(folder.Path("out")));
    const std::string target = folder.Path("out\\a.txt");
    // -1 puts the file a minute before the entry and 1 a minute after it; 2 gives both the same
    // stamp.
    if (c.existing != 0)
      Existing(c.existing < 0 ? kStampMinuteBefore : c.existing == 1 ? kStampMinuteAfter : kStamp);
    ExtractOptions options = Options(folder.Path("out"));
    options.overwriteMode = c.mode;
    EXPECT_EQ(ExtractTo(path, options), 0);
    const std::string expected = c.replaced ? "new" : c.existing != 0 ? "old" : "";
    EXPECT_EQ(Exists(target) ? Contents(target) : "", expected) << c.mode << " " << c.existing;
  }
  EXPECT_TRUE(recorder.incoming.empty());  // these modes never ask
}

// With restored extended times, the extended last write time decides.
TEST_F(OverwriteDecisionTest, ExtendedTimesDecideWhenTheyAreRestored) {
  FileTime fileTime;
  ASSERT_TRUE(DosTimeToUtc(kStamp, fileTime));
  ArchiveDescription described;
  EntryDescription entry = StampedFile("a.txt", "new", kStampMinuteBefore);
  // File times count units of 100 nanoseconds, so 10000000 is one second. The entry is thus a
  // minute older than the file by its DOS stamp and a second newer by its extended time.
  entry.extendedTimes = ExtendedTimes{0, 0, fileTime + 10000000};  // a second after the file
  described.items.push_back(entry);
  const std::string path = Write(described);
  Existing(kStamp);
  ExtractOptions options = Options(folder.Path("out"));
  options.overwriteMode = OVERWRITE_MISSING_OR_OLDER;
  EXPECT_EQ(ExtractTo(path, options), 0);
  EXPECT_EQ(Contents(folder.Path("out\\a.txt")), "old");  // by its DOS stamp it is older
  // The first run kept the file and its stamp, so this switch is the one difference between the
  // two runs.
  options.restoreExtendedTimes = 1;
  EXPECT_EQ(ExtractTo(path, options), 0);
  EXPECT_EQ(Contents(folder.Path("out\\a.txt")), "new");
}

TEST_F(OverwriteDecisionTest, TheCallbackSeesTheIncomingEntryAndDecides) {
  const std::string path = OneFile();
  const std::string target = folder.Path("out\\a.txt");
  const struct {
    int answer;
    int32_t result;
    const char* contents;
  } cases[] = {
      {OVERWRITE_ANSWER_REPLACE, 0, "new"},
      {OVERWRITE_ANSWER_SKIP, 0, "old"},
      {OVERWRITE_ANSWER_STOP, RESULT_STOPPED, "old"},
      {OVERWRITE_ANSWER_RENAME, 0, "old"},
  };
  for (const auto& c : cases) {
    Existing(kStamp);
    SetPathAttributes(target.c_str(), ATTRIBUTE_READONLY);  // replacing clears it
    // A fresh recorder keeps earlier questions out of the count below; its table is made and set
    // again to go with it.
    recorder = Recorder{};
    recorder.overwriteAnswers = {c.answer};
    recorder.renameTo = folder.Path("out\\renamed.txt");
    table = recorder.Table();
    archive.SetCallbacks(&table);
    EXPECT_EQ(ExtractTo(path, Options(folder.Path("out"))), c.result) << c.answer;
    EXPECT_EQ(Contents(target), c.contents) << c.answer;
    ASSERT_EQ(recorder.incoming.size(), 1u);
    EXPECT_STREQ(recorder.incoming[0].fileName, "a.txt");
    EXPECT_EQ(recorder.incoming[0].sizeLow, 3u);
    EXPECT_EQ(recorder.incoming[0].attributes, ATTRIBUTE_ARCHIVE);
    FileTime stamp;
    ASSERT_TRUE(DosTimeToUtc(kStamp, stamp));
    EXPECT_EQ(recorder.incoming[0].lastWriteTime, stamp);
    // The next round writes the file anew, which the read-only attribute could prevent where the
    // answer left the file in place.
    SetPathAttributes(target.c_str(), ATTRIBUTE_ARCHIVE);
  }
  EXPECT_EQ(Contents(folder.Path("out\\renamed.txt")), "new");
}

TEST_F(OverwriteDecisionTest, OverwritingWithoutAskingNeverCallsBack) {
  const std::string path = OneFile();
  Existing(kStamp);
  // This answer would keep "old", so an unwanted question would show in the contents as well.
  recorder.overwriteAnswers = {OVERWRITE_ANSWER_SKIP};
  ExtractOptions options = Options(folder.Path("out"));
  options.overwriteWithoutAsking = 1;
  EXPECT_EQ(ExtractTo(path, options), 0);
  EXPECT_TRUE(recorder.incoming.empty());
  EXPECT_EQ(Contents(folder.Path("out\\a.txt")), "new");
}

// Skipping still decodes the entry, so a damaged one is reported, and the
// file that was there stays as it was.
TEST_F(OverwriteDecisionTest, ASkippedDamagedEntryIsReportedAndTheFileKept) {
  ArchiveDescription described;
  EntryDescription damaged = StampedFile("a.txt", "new");
  // Zero does not match the checksum of "new", so the error can only be found by decoding the
  // data.
  damaged.crc = 0;
  described.items.push_back(damaged);
  const std::string path = Write(described);
  Existing(kStamp);
  recorder.overwriteAnswers = {OVERWRITE_ANSWER_SKIP};
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("out"))), RESULT_INVALID_DATA);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, RESULT_INVALID_DATA);
  EXPECT_EQ(Contents(folder.Path("out\\a.txt")), "old");
}

}  // namespace
}  // namespace vzn::testing
