/*
 * Checks how extraction and testing get the password of encrypted entries: when they ask, when
 * they ask again and when they give up. The tests write small encrypted archives, script the
 * recorder's passwords and compare the prompts, the reported entries and the files left on disk. A
 * script that runs out counts as a refusal, whereas a cleared callback slot means that there is no
 * one to ask. Loops that reuse the fixture's archive reset the recorder first, so that counts
 * belong to one run.
 */
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

using EntryPasswordTest = EngineTest;

// The kind goes into the entry unchanged; these tests use 1 and 2.
EntryDescription Encrypted(std::string name, std::string contents, uint32_t kind,
                           const char* password = "right") {
  EntryDescription entry = StampedFile(std::move(name), std::move(contents));
  entry.encryption = kind;
  entry.password = password;
  return entry;
}

// Both entries share one password, so a single answer can serve the whole archive. The first lies
// in a folder, which shows that the prompt receives the bare file name.
ArchiveDescription TwoEncrypted(uint32_t kind, const char* password = "right") {
  ArchiveDescription described;
  described.items.push_back(Encrypted("dir\\first.txt", Pattern(1000, 1), kind, password));
  described.items.push_back(Encrypted("second.txt", Pattern(20, 2), kind, password));
  return described;
}

// The empty password is a password: it stays in force like any other.
TEST_F(EntryPasswordTest, ThePasswordIsAskedOnceForEveryEntryOfTheArchive) {
  for (const char* password : {"right", ""}) {
    for (uint32_t kind : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(kind) + " '" + password + "'");
      recorder = Recorder{};
      recorder.passwords = {password};
      table = recorder.Table();
      archive.SetCallbacks(&table);
      // Kind and password make the folder's name, such as "out1right" or "out1", so none of the
      // four runs finds files from another.
      const std::string out = folder.Path("out" + std::to_string(kind) + password);
      EXPECT_EQ(ExtractTo(Write(TwoEncrypted(kind, password)), Options(out)), 0);
      // One prompt for two entries: the second is decoded with the password already given.
      EXPECT_EQ(recorder.passwordFileNames, (std::vector<std::string>{"first.txt"}));
      EXPECT_TRUE(Contents(out + "\\dir\\first.txt") == Pattern(1000, 1));
      EXPECT_EQ(Contents(out + "\\second.txt"), Pattern(20, 2));
    }
  }
}

// The first try fails its CRC; the same entry is asked for again and then
// comes out whole, in an extraction and in a test alike.
TEST_F(EntryPasswordTest, AWrongPasswordIsAskedForAgainForTheSameEntry) {
  // One file serves both rounds: the extraction runs first, then the test, which must not create
  // its folder.
  const std::string path = Write(TwoEncrypted(2));
  for (bool test : {false, true}) {
    recorder = Recorder{};
    recorder.passwords = {"wrong", "right"};
    table = recorder.Table();
    archive.SetCallbacks(&table);
    const std::string out = folder.Path(test ? "tested" : "out");
    EXPECT_EQ(test ? TestArchive(path) : ExtractTo(path, Options(out)), 0) << test;
    EXPECT_EQ(recorder.passwordFileNames, (std::vector<std::string>{"first.txt", "first.txt"})) << test;
    // Nothing was in force at the first prompt; the second is handed the password that failed.
    EXPECT_EQ(recorder.previousPasswords, (std::vector<std::string>{"", "wrong"})) << test;
    // Has to be fatal, because the next check reads the first element.
    ASSERT_EQ(recorder.done.size(), 2u) << test;
    EXPECT_EQ(recorder.done[0].result, 0) << test;
    EXPECT_EQ(recorder.started.size(), 2u) << test;  // the retry starts no new entry
    if (test) {
      EXPECT_FALSE(Exists(out));
    } else {
      EXPECT_TRUE(Contents(out + "\\dir\\first.txt") == Pattern(1000, 1));
    }
  }
}

TEST_F(EntryPasswordTest, DecliningTheSecondPromptStopsWith2926AndLeavesNoFile) {
  // One answer only, so the second prompt is declined. The run stops inside the first entry, and
  // second.txt is never reported.
  recorder.passwords = {"wrong"};
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(Write(TwoEncrypted(1)), Options(out)), RESULT_STOPPED);
  EXPECT_EQ(recorder.passwordFileNames.size(), 2u);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, RESULT_STOPPED);
  EXPECT_FALSE(Exists(out + "\\dir\\first.txt"));
}

// With no one to ask, an entry is tried once with the password in force,
// if any, and then given up with 9961: never decoded again and again.
TEST_F(EntryPasswordTest, WithoutAPromptTheEntryFailsOnceWith9961) {
  const std::string path = Write(TwoEncrypted(2));
  for (const char* known : {"", "wrong", "right"}) {
    recorder = Recorder{};
    table = recorder.Table();
    // Cleared after Table() has filled it and before the archive receives the table.
    table.onFilePassword = {};
    archive.SetCallbacks(&table);
    // These steps are spelled out because ExtractTo offers no place to set the creation options,
    // which carry the known password here, between opening and extracting.
    archive.Close();
    archive.Open(path.c_str());
    CreationOptions creation{};
    creation.size = sizeof creation;
    creation.encryptionKind = 3;
    std::snprintf(creation.filePassword, sizeof creation.filePassword, "%s", known);
    archive.SetOptions(OPTIONS_CREATION, &creation);
    const ExtractOptions options = Options(folder.Path(std::string("out-") + known));
    archive.SetOptions(OPTIONS_EXTRACTION, &options);
    ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
    archive.Extract(include.get(), nullptr, nullptr);
    const bool right = std::string(known) == "right";
    EXPECT_EQ(archive.GetResult(), right ? 0 : RESULT_ENCRYPTED_CHECKSUM_ERROR) << known;
    // With the right password both entries finish; otherwise the first one fails and ends the run.
    EXPECT_EQ(recorder.done.size(), right ? 2u : 1u) << known;
    EXPECT_EQ(Exists(folder.Path(std::string("out-") + known + "\\dir\\first.txt")), right) << known;
  }
}

// Across volumes an entry cannot start over: its failure stands.
TEST_F(EntryPasswordTest, AMultiVolumeEntryIsNotRetried) {
  ArchiveDescription described;
  described.multiVolume = true;
  described.volumeSize = 1500;
  described.items.push_back(Encrypted("big.bin", Pattern(3000, 3), 2));
  // The right password is ready as a second answer, so the single prompt below shows that no retry
  // was made, not that the script ran out.
  recorder.passwords = {"wrong", "right"};
  const std::string out = folder.Path("out");
  EXPECT_EQ(ExtractTo(Write(described), Options(out)), RESULT_ENCRYPTED_CHECKSUM_ERROR);
  EXPECT_EQ(recorder.passwordFileNames.size(), 1u);
  EXPECT_FALSE(Exists(out + "\\big.bin"));

  // Runs the same volumes again with the right password first, which shows that the failure above
  // came from the password and not from the archive.
  recorder = Recorder{};
  recorder.passwords = {"right"};
  table = recorder.Table();
  archive.SetCallbacks(&table);
  EXPECT_EQ(ExtractTo(folder.Path("test.vzn"), Options(out)), 0);
  EXPECT_TRUE(Contents(out + "\\big.bin") == Pattern(3000, 3));
}

}  // namespace
}  // namespace vzn::testing
