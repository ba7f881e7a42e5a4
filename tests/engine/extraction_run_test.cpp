#include <gtest/gtest.h>

#include "archive/block_header.h"
#include "archive/file_times.h"
#include "archive/output_path.h"
#include "engine/engine_fixture.h"
#include "fs/file_info.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

using ExtractionRunTest = EngineTest;

ArchiveDescription ThreeFiles(bool solid) {
  ArchiveDescription described;
  described.solid = solid;
  described.items.push_back(StampedFile("a.txt", "alpha"));
  described.items.push_back(StampedFile("b.txt", "beta"));
  described.items.push_back(StampedFile("c.txt", "gamma"));
  return described;
}

// A file whose stored CRC does not match its contents.
EntryDescription Damaged(std::string name, std::string contents) {
  EntryDescription entry = StampedFile(std::move(name), std::move(contents));
  entry.crc = 0x12345678;
  return entry;
}

// Entries before and after the selected one are decoded without being written.
TEST_F(ExtractionRunTest, ASolidSelectionDecodesTheOtherEntriesWithoutWritingThem) {
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(Write(ThreeFiles(true)), Options(out), {"b.txt"}), 0);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"\\a.txt", "\\b.txt", "\\c.txt"}));
  EXPECT_EQ(recorder.DoneNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(Contents(out + "\\b.txt"), "beta");
  EXPECT_EQ(recorder.totals, (std::vector<uint64_t>{4}));
  EXPECT_EQ(recorder.operationCodes, (std::vector<int32_t>{ANNOUNCE_EXTRACT}));
}

TEST_F(ExtractionRunTest, ANonSolidSelectionCallsBackForTheSelectedEntryOnly) {
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(Write(ThreeFiles(false)), Options(out), {"b.txt"}), 0);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"\\b.txt"}));
  EXPECT_EQ(recorder.DoneNames(), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(recorder.done[0].path, out + "\\b.txt");
  EXPECT_EQ(recorder.done[0].operation, OPERATION_EXTRACT);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"b.txt"}));
}

// The damaged entry is not selected, but a solid archive decodes and checks it.
TEST_F(ExtractionRunTest, AnUnselectedDamagedEntryOfASolidArchiveEndsTheRun) {
  ArchiveDescription described = ThreeFiles(true);
  described.items[0] = Damaged("a.txt", "alpha");
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(Write(described), Options(out), {"b.txt"}), RESULT_INVALID_DATA);
  EXPECT_EQ(recorder.DoneNames(), (std::vector<std::string>{"a.txt"}));
  EXPECT_TRUE(Tree(out).empty());
}

TEST_F(ExtractionRunTest, OverwriteMode2PassesOverAnEntryWithNoFileToReplace) {
  ExtractOptions options = Options(folder.Path("out"));
  options.overwriteMode = OVERWRITE_EXISTING_OLDER;
  ArchiveDescription described;
  described.items.push_back(StampedFile("a.txt", "alpha"));
  EXPECT_EQ(ExtractTo(Write(described), options), 0);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"\\a.txt"}));
  EXPECT_TRUE(recorder.done.empty());
  EXPECT_FALSE(Exists(folder.Path("out")));
}

// A damaged entry fails and leaves nothing; with broken files kept, the run
// goes on and keeps what it wrote.
TEST_F(ExtractionRunTest, ADamagedEntryIsReportedAs9964AndLeavesNoFile) {
  ArchiveDescription described = ThreeFiles(false);
  described.items[1] = Damaged("b.txt", "beta");
  const std::string path = Write(described);
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(path, Options(out)), RESULT_INVALID_DATA);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[1].result, RESULT_INVALID_DATA);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt"}));

  InspectableArchive second;
  Recorder kept;
  ExtractCallbacks keptTable = kept.Table();
  second.SetCallbacks(&keptTable);
  ExtractOptions keep = Options(folder.Path("kept"));
  keep.keepBrokenFiles = 1;
  second.Open(path.c_str());
  ListHolder include(second, LIST_KIND_PATTERNS, {"*.*"});
  second.SetOptions(OPTIONS_EXTRACTION, &keep);
  second.Extract(include.get(), nullptr, nullptr);
  EXPECT_EQ(second.GetResult(), 0);
  ASSERT_EQ(kept.done.size(), 3u);
  EXPECT_EQ(kept.done[1].result, RESULT_INVALID_DATA);
  EXPECT_EQ(Tree(folder.Path("kept")), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Contents(folder.Path("kept\\b.txt")), "beta");
}

TEST_F(ExtractionRunTest, TestCreatesNothingAndReportsEveryEntry) {
  ArchiveDescription described = ThreeFiles(false);
  described.items.insert(described.items.begin(), DirectoryEntry("docs"));
  const std::string path = Write(described);
  EXPECT_EQ(TestArchive(path), 0);
  EXPECT_EQ(recorder.DoneNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  for (const EntryDone& entry : recorder.done) EXPECT_EQ(entry.operation, OPERATION_TEST);
  EXPECT_EQ(recorder.operationCodes, (std::vector<int32_t>{ANNOUNCE_TEST}));
  EXPECT_EQ(recorder.totals, (std::vector<uint64_t>{14}));
  EXPECT_EQ(Tree(folder.Path("")), (std::vector<std::string>{"test.vzn"}));
}

// Wherever the file ends before its end block (at a block boundary, inside a
// header, inside packed data), entries are missing or cut: damage, in a test
// and in an extraction alike.
TEST_F(ExtractionRunTest, AnArchiveCutAnywhereAfterItsHeaderIsDamage) {
  const std::string whole = Contents(Write(ThreeFiles(false)));
  archive.Open(folder.Path("test.vzn").c_str());
  const auto firstEntry = static_cast<size_t>(archive.reader.archiveOffset + archive.reader.archiveHeaderSize);
  archive.Close();
  ASSERT_LT(firstEntry, whole.size());
  for (size_t length = firstEntry; length < whole.size(); ++length) {
    const std::string path = folder.Path("cut.vzn");
    Put(path, whole.substr(0, length));
    EXPECT_EQ(TestArchive(path), RESULT_INVALID_DATA) << length;
    EXPECT_EQ(ExtractTo(path, Options(folder.Path("out"))), RESULT_INVALID_DATA) << length;
  }
}

// A stored entry whose data ends before its size fails even when the CRC
// matches the bytes that are there.
TEST_F(ExtractionRunTest, AStoredEntryHoldingLessThanItsSizeIsDamage) {
  ArchiveDescription described;
  EntryDescription entry = StampedFile("short.bin", "abc");
  entry.unpackedSize = uint64_t(1) << 40;
  entry.wideSizes = true;
  described.items.push_back(std::move(entry));
  described.items.push_back(StampedFile("after.txt", "fine"));
  const std::string path = Write(described);
  EXPECT_EQ(TestArchive(path), RESULT_INVALID_DATA);
  ASSERT_FALSE(recorder.done.empty());
  EXPECT_EQ(recorder.done[0].result, RESULT_INVALID_DATA);
}

// Extracting an archive into its own folder never writes over the archive,
// under its own name nor under another name of the same file (a hard link).
TEST_F(ExtractionRunTest, AnEntryWhosePathIsTheArchiveItselfIs8908) {
  struct Case {
    const char* entry;
    const char* destination;  // inside the test folder
  };
  const Case cases[] = {{"test.vzn", ""}, {"alias.vzn", "out"}};
  ASSERT_TRUE(MakeDirectory(folder.Path("out").c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ArchiveDescription described;
    described.items.push_back(StampedFile(c.entry, "not an archive"));
    const std::string path = Write(described);
    std::filesystem::remove(TempFolder::Native(folder.Path("out\\alias.vzn")));
    std::filesystem::create_hard_link(TempFolder::Native(path), TempFolder::Native(folder.Path("out\\alias.vzn")));
    const std::string before = Contents(path);
    recorder = Recorder{};
    EXPECT_EQ(ExtractTo(path, Options(folder.Path(c.destination))), RESULT_OUTPUT_IS_ARCHIVE);
    EXPECT_EQ(Contents(path), before);
    EXPECT_TRUE(recorder.started.empty());
    InspectableArchive tester;
    EXPECT_EQ((tester.Open(path.c_str()), tester.Test(), tester.GetResult()), 0);
  }
}

TEST_F(ExtractionRunTest, PathMode1RemovesTheBasePath) {
  ArchiveDescription described;
  described.items.push_back(DirectoryEntry("Enu"));
  described.items.push_back(StampedFile("Enu\\License.txt", "terms"));
  described.items.push_back(StampedFile("Enuxyz\\a.txt", "alpha"));
  ExtractOptions options = Options(folder.Path("out"));
  std::snprintf(options.basePath, sizeof options.basePath, "Enu");
  EXPECT_EQ(ExtractTo(Write(described), options), 0);
  EXPECT_EQ(Tree(folder.Path("out")), (std::vector<std::string>{"Enuxyz", "Enuxyz\\a.txt", "License.txt"}));
}

// A read-only folder entry still takes the files stored in it.
TEST_F(ExtractionRunTest, FoldersAreCreatedAndStayWritable) {
  ArchiveDescription described;
  EntryDescription docs = DirectoryEntry("docs\\deep");
  docs.attributes = ATTRIBUTE_DIRECTORY | ATTRIBUTE_READONLY;
  described.items.push_back(docs);
  described.items.push_back(StampedFile("docs\\deep\\r.txt", "read me"));
  EXPECT_EQ(ExtractTo(Write(described), Options(folder.Path("out"))), 0);
  EXPECT_EQ(Contents(folder.Path("out\\docs\\deep\\r.txt")), "read me");
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[0].path, folder.Path("out\\docs\\deep\\"));
  EXPECT_EQ(recorder.done[0].result, 0);
}

FileTime LastWrite(const std::string& path) {
  FindData found{};
  EXPECT_TRUE(GetFindData(path.c_str(), found));
  return found.lastWriteTime;
}

TEST_F(ExtractionRunTest, RestoresTheDosStampOrTheExtendedTimes) {
  const FileTime written = 132000000000000000;  // UTC, 2019
  ArchiveDescription described;
  EntryDescription timed = StampedFile("timed.txt", "t");
  timed.extendedTimes = ExtendedTimes{written - 20000000, written - 10000000, written};
  described.items.push_back(timed);
  const std::string path = Write(described);

  EXPECT_EQ(ExtractTo(path, Options(folder.Path("dos"))), 0);
  FileTime stamp;
  ASSERT_TRUE(DosTimeToUtc(kStamp, stamp));
  EXPECT_EQ(LastWrite(folder.Path("dos\\timed.txt")), stamp);

  ExtractOptions extended = Options(folder.Path("extended"));
  extended.restoreExtendedTimes = 1;
  EXPECT_EQ(ExtractTo(path, extended), 0);
  EXPECT_EQ(LastWrite(folder.Path("extended\\timed.txt")), written);
}

TEST_F(ExtractionRunTest, AttributeModesDecideTheReadOnlyBit) {
  ArchiveDescription described;
  EntryDescription locked = StampedFile("locked.txt", "l");
  locked.attributes = ATTRIBUTE_READONLY | ATTRIBUTE_ARCHIVE;
  described.items.push_back(locked);
  const std::string path = Write(described);
  const struct {
    uint32_t mode;
    bool readOnly;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}};
  for (const auto& c : cases) {
    const std::string out = folder.Path("mode" + std::to_string(c.mode));
    ExtractOptions options = Options(out);
    options.attributeMode = c.mode;
    EXPECT_EQ(ExtractTo(path, options), 0);
    FindData found{};
    ASSERT_TRUE(GetFindData((out + "\\locked.txt").c_str(), found));
    EXPECT_EQ((found.attributes & ATTRIBUTE_READONLY) != 0, c.readOnly) << c.mode;
    SetPathAttributes((out + "\\locked.txt").c_str(), ATTRIBUTE_ARCHIVE);  // so the folder can go
  }
}

// Names that lead out of the destination are refused: nothing is written
// outside it, whatever the archive holds.
TEST_F(ExtractionRunTest, HostileNamesNeverLeaveTheDestination) {
  ArchiveDescription described;
  const char* names[] = {"..\\..\\up1.txt",  "C:\\drive.txt",  "\\\\server\\share\\net.txt",
                         "a\\..\\..\\up2.txt", "C:rel.txt",     "/abs/slash.txt",
                         "stream.txt:hidden", "..",            "ok.txt"};
  for (const char* name : names) described.items.push_back(StampedFile(name, name));
  const bool windows = PlatformNameRules() == NameRules::Windows;
  if (windows) described.items.push_back(StampedFile("dir\\CON.txt", "dev"));
  ExtractOptions options = Options(folder.Path("box\\out"));
  options.keepBrokenFiles = 1;
  EXPECT_EQ(ExtractTo(Write(described), options), 0);
  std::vector<std::string> expected = {"box",
                                       "box\\out",
                                       "box\\out\\a",
                                       "box\\out\\a\\up2.txt",
                                       "box\\out\\abs",
                                       "box\\out\\abs\\slash.txt",
                                       "box\\out\\drive.txt",
                                       "box\\out\\net.txt",
                                       "box\\out\\ok.txt",
                                       "box\\out\\rel.txt",
                                       "box\\out\\up1.txt",
                                       "test.vzn"};
  if (!windows) expected.insert(expected.begin() + 10, "box\\out\\stream.txt:hidden");
  EXPECT_EQ(Tree(folder.Path("")), expected);
  std::vector<std::string> refused;
  for (const EntryDone& entry : recorder.done) {
    if (entry.result != RESULT_INVALID_DATA) continue;
    refused.push_back(entry.name);
    EXPECT_EQ(entry.path, "");
  }
  std::vector<std::string> expectedRefused = {""};
  if (windows) expectedRefused = {"stream.txt:hidden", "", "dir\\CON.txt"};
  EXPECT_EQ(refused, expectedRefused);
}

// ".." is refused everywhere (its name is empty once normalised); the
// other rows only where the platform cannot hold them.
std::vector<std::string> RefusedHere() {
  if (PlatformNameRules() == NameRules::Windows) return {"..", "stream.txt:hidden", "Dpkg::Arch.3perl"};
  return {".."};
}

TEST_F(ExtractionRunTest, ARefusedNameEndsTheRunUnlessBrokenFilesAreKept) {
  for (const std::string& name : RefusedHere()) {
    recorder = Recorder{};
    table = recorder.Table();
    archive.SetCallbacks(&table);
    ArchiveDescription described;
    described.items.push_back(StampedFile(name, "x"));
    described.items.push_back(StampedFile("ok.txt", "ok"));
    EXPECT_EQ(ExtractTo(Write(described), Options(folder.Path("out"))), RESULT_INVALID_DATA) << name;
    EXPECT_TRUE(recorder.started.empty()) << name;
    EXPECT_EQ(recorder.DoneNames().size(), 1u) << name;
    EXPECT_FALSE(Exists(folder.Path("out"))) << name;
  }
}

// Passed over, a refused name is reported as itself, every other entry is
// written, and the run still ends with the refusal, in plain and solid
// archives (where the refused entry is decoded for those after it).
TEST_F(ExtractionRunTest, RefusedNamesArePassedOverWhenAskedAndTheRunEndsWithTheirFailure) {
  for (const bool solid : {false, true}) {
    recorder = Recorder{};
    table = recorder.Table();
    archive.SetCallbacks(&table);
    ArchiveDescription described;
    described.solid = solid;
    described.items.push_back(StampedFile("a.txt", "alpha"));
    for (const std::string& name : RefusedHere()) described.items.push_back(StampedFile(name, "refused " + name));
    described.items.push_back(StampedFile("b.txt", "beta"));
    const std::string out = folder.Path(solid ? "solid" : "plain");
    ExtractOptions options = Options(out);
    options.passOverRefusedNames = 1;
    EXPECT_EQ(ExtractTo(Write(described), options), RESULT_INVALID_DATA) << solid;
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"a.txt", "b.txt"})) << solid;
    EXPECT_EQ(Contents(out + "\\b.txt"), "beta") << solid;
    std::vector<std::string> refused;
    for (const EntryDone& entry : recorder.done)
      if (entry.result == RESULT_INVALID_DATA && entry.path.empty()) refused.push_back(entry.name);
    EXPECT_EQ(refused.size(), RefusedHere().size()) << solid;
  }
}

TEST_F(ExtractionRunTest, CallbackRefusalsStopTheRunWith2926) {
  const std::string path = Write(ThreeFiles(false));
  recorder.entryStartAnswer = 0;
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("start"))), RESULT_STOPPED);
  EXPECT_FALSE(Exists(folder.Path("start")));

  // A refusal after an entry keeps that entry's complete file.
  recorder = Recorder{};
  recorder.entryDoneAnswer = 0;
  table = recorder.Table();
  archive.SetCallbacks(&table);
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("done"))), RESULT_STOPPED);
  EXPECT_EQ(Tree(folder.Path("done")), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Contents(folder.Path("done\\a.txt")), "alpha");

  // A stop during an entry leaves the file that it was to replace whole,
  // and no part of the new one.
  recorder = Recorder{};
  recorder.progressAnswer = 0;
  table = recorder.Table();
  archive.SetCallbacks(&table);
  Put(folder.Path("stopped\\a.txt"), "the old file");
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("stopped"))), RESULT_STOPPED);
  EXPECT_EQ(Tree(folder.Path("stopped")), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Contents(folder.Path("stopped\\a.txt")), "the old file");
}

TEST_F(ExtractionRunTest, AnOutputFileThatCannotBeCreatedIs5) {
  Put(folder.Path("blocked"), "a file where the folder should be");
  EXPECT_EQ(ExtractTo(Write(ThreeFiles(false)), Options(folder.Path("blocked"))), RESULT_ACCESS_DENIED);
  EXPECT_EQ(Contents(folder.Path("blocked")), "a file where the folder should be");
}

// An empty part that says the file goes on leaves its output waiting; no
// other entry is written into it, and a run that ends while it waits
// keeps no half file.
TEST_F(ExtractionRunTest, AFileWaitingForItsNextPartTakesNoOtherEntry) {
  for (bool another : {true, false}) {
    ArchiveDescription described;
    EntryDescription waiting = StampedFile("a.bin", "");
    waiting.extraFlags = ENTRY_CONTINUES_IN_NEXT;
    described.items.push_back(waiting);
    if (another) described.items.push_back(StampedFile("b.txt", "beta"));
    const std::string out = folder.Path(another ? "another" : "alone");
    EXPECT_EQ(ExtractTo(Write(described), Options(out)), RESULT_INVALID_DATA) << another;
    EXPECT_TRUE(Tree(out).empty()) << another;
  }
}

TEST_F(ExtractionRunTest, ProgressReachesAHundredPercent) {
  ArchiveDescription described;
  described.items.push_back(StampedFile("big.bin", Pattern(200000)));
  EXPECT_EQ(ExtractTo(Write(described), Options(folder.Path("out"))), 0);
  ASSERT_FALSE(recorder.percents.empty());
  EXPECT_EQ(recorder.percents.back(), 100);
  EXPECT_TRUE(Contents(folder.Path("out\\big.bin")) == Pattern(200000));
}

// The packed data is read through the same 64 KiB read-ahead as the headers:
// entries whose headers and data meet its edges anywhere, smaller and larger
// than it, come out whole, encrypted ones (read in 16-byte pieces) too.
TEST_F(ExtractionRunTest, PackedDataComesWholeWhereverItMeetsTheReadAhead) {
  const size_t sizes[] = {0, 1, 65536 - 90, 65536, 65536 + 17, 3, 200001, 40000, 30000, 65500};
  ArchiveDescription described;
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    EntryDescription entry = StampedFile("f" + std::to_string(i), Pattern(sizes[i], unsigned(i)));
    if (i % 3 == 2) {
      entry.encryption = 2;
      entry.password = "pw";
    }
    described.items.push_back(entry);
  }
  recorder.passwords = {"pw", "pw"};  // asked once by each operation
  table = recorder.Table();
  archive.SetCallbacks(&table);
  const std::string out = folder.Path("out");
  const std::string path = Write(described);
  EXPECT_EQ(TestArchive(path), 0);
  EXPECT_EQ(ExtractTo(path, Options(out)), 0);
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i)
    EXPECT_TRUE(Contents(out + "\\f" + std::to_string(i)) == Pattern(sizes[i], unsigned(i))) << i;
}

}  // namespace
}  // namespace vzn::testing
