/*
 * Drives an archive object through its calls and checks what each leaves behind: the result code,
 * the options and password in force, and the run log. The fixture supplies the archive, a
 * temporary folder and a recorder, and Google Test builds it anew for each test, so no state
 * passes from one test to the next. Within a test the order matters, because a failure stays on
 * the object until Close.
 */
#include "archive/vzn_archive.h"

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

using VznArchiveTest = EngineTest;

// The counts expected below rest on these two entries: two items in recorder.done and three log
// records. b.txt has to stay last, because the log test looks for it in the last record.
ArchiveDescription TwoFiles() {
  ArchiveDescription described;
  described.items.push_back(FileEntry("a.txt", "alpha"));
  described.items.push_back(FileEntry("b.txt", "beta"));
  return described;
}

TEST_F(VznArchiveTest, OpenOfAMissingPathSucceedsAndTheListingThenFailsWith5) {
  // A result of 0 from Open is no proof that the file exists. The missing path first shows as an
  // error when List needs the file.
  EXPECT_EQ(archive.Open(folder.Path("missing.vzn").c_str()), 0);
  EXPECT_EQ(archive.GetResult(), 0);
  ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
  ListHolder result(archive, LIST_KIND_ENTRIES);
  archive.List(include.get(), nullptr, nullptr, result.get(), nullptr);
  EXPECT_EQ(archive.GetResult(), RESULT_ACCESS_DENIED);
}

TEST_F(VznArchiveTest, OpenOfAFileWithoutArchiveHeaderIs9977) {
  Put(folder.Path("plain.bin"), Pattern(5000));
  EXPECT_EQ(archive.Open(folder.Path("plain.bin").c_str()), RESULT_NOT_AN_ARCHIVE);
  EXPECT_EQ(archive.GetResult(), RESULT_NOT_AN_ARCHIVE);
  // The first failure stands: later operations do nothing.
  archive.Test();
  EXPECT_TRUE(recorder.done.empty());
  // Close returns the object to its first state, callbacks included.
  archive.Close();
  EXPECT_EQ(archive.GetResult(), 0);
  // The same object is used again. A count of exactly two also shows that the Test call made
  // before Close added nothing.
  EXPECT_EQ(TestArchive(Write(TwoFiles())), 0);
  EXPECT_EQ(recorder.done.size(), 2u);
}

TEST_F(VznArchiveTest, SetOptionsOfTheWrongSizeLeaves32773AndChangesNothing) {
  ExtractOptions options = Options(folder.Path("first"));
  archive.SetOptions(OPTIONS_EXTRACTION, &options);
  EXPECT_EQ(archive.GetResult(), 0);
  // The stored destination gains a closing backslash: "first" becomes "first\".
  EXPECT_EQ(std::string(archive.options.destination), folder.Path("first\\"));
  ExtractOptions wrong = Options(folder.Path("second"));
  // Apart from its size the record is well formed, so the size alone causes the refusal. The
  // destination checked afterwards shows that nothing was copied before the size was judged.
  wrong.size -= 4;
  archive.SetOptions(OPTIONS_EXTRACTION, &wrong);
  EXPECT_EQ(archive.GetResult(), RESULT_INVALID_ARGUMENTS);
  EXPECT_EQ(std::string(archive.options.destination), folder.Path("first\\"));
}

TEST_F(VznArchiveTest, SetOptionsIgnoresNullAndKindZeroAndRefusesOtherKinds) {
  ExtractOptions options = Options("dest");
  archive.SetOptions(OPTIONS_EXTRACTION, nullptr);
  archive.SetOptions(0, &options);
  // This check has to come before the call with kind 3, whose error would stay on the object.
  EXPECT_EQ(archive.GetResult(), 0);
  EXPECT_STREQ(archive.options.destination, "");
  archive.SetOptions(3, &options);
  EXPECT_EQ(archive.GetResult(), RESULT_INVALID_ARGUMENTS);
}

TEST_F(VznArchiveTest, CreationOptionsPutThePasswordInForceOnlyWithAnEncryptionKind) {
  const struct {
    uint32_t kind;
    const char* expected;
  } cases[] = {{0, ""}, {2, "secret"}, {3, "secret"}, {9, "secret"}};
  for (const auto& c : cases) {
    // A new object for each case keeps a password set by one kind from being seen under the next.
    InspectableArchive object;
    CreationOptions creation{};
    creation.size = sizeof creation;
    creation.encryptionKind = c.kind;
    std::snprintf(creation.filePassword, sizeof creation.filePassword, "secret");
    std::snprintf(creation.basePath, sizeof creation.basePath, "Enu");
    object.SetOptions(OPTIONS_CREATION, &creation);
    EXPECT_EQ(object.GetResult(), 0);
    EXPECT_STREQ(object.currentPassword, c.expected) << c.kind;
    EXPECT_STREQ(object.options.basePath, "Enu\\");
  }
}

TEST_F(VznArchiveTest, DirectoryEncryptionWithoutAnEntryKindIs9001) {
  CreationOptions creation{};
  creation.size = sizeof creation;
  creation.encryptDirectory = 1;
  creation.encryptionKind = 1;  // maps to no AES kind
  std::snprintf(creation.directoryPassword, sizeof creation.directoryPassword, "dir");
  archive.SetOptions(OPTIONS_CREATION, &creation);
  EXPECT_EQ(archive.GetResult(), RESULT_DIRECTORY_KEY_WITHOUT_KIND);
  // The record asked for 1, so a 0 here shows that the refused setting was not kept.
  EXPECT_EQ(archive.creationOptions.encryptDirectory, 0u);
}

// An attached record that declares itself short is read no further than it says.
TEST_F(VznArchiveTest, AnAttachedRecordIsCopiedNoFurtherThanItsSize) {
  uint32_t attached[4] = {1, 2, 16, 4};
  CreationOptions creation{};
  creation.size = sizeof creation;
  creation.attached = attached;
  archive.SetOptions(OPTIONS_CREATION, &creation);
  EXPECT_EQ(archive.GetResult(), 0);
  ASSERT_NE(archive.creationOptions.attached, nullptr);
  // The address differs, so the archive holds a copy of its own and only the content can be
  // compared.
  EXPECT_NE(archive.creationOptions.attached, static_cast<const void*>(attached));
  EXPECT_EQ(std::memcmp(archive.creationOptions.attached, attached, sizeof attached), 0);
}

TEST_F(VznArchiveTest, TheRunLogExistsOnlyWhenAskedFor) {
  const std::string path = Write(TwoFiles());
  EXPECT_EQ(ExtractTo(path, Options(folder.Path("out"))), 0);
  EXPECT_EQ(archive.GetLog(), nullptr);

  ExtractOptions options = Options(folder.Path("logged"));
  options.logEnabled = 1;
  EXPECT_EQ(ExtractTo(path, options), 0);
  RunLog* log = archive.GetLog();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->operation, OPERATION_EXTRACT);
  // Two files give three records: the first stands for the run and carries the archive's path, and
  // the last names the second extracted file.
  ASSERT_EQ(log->records->count, 3u);
  const auto* run = static_cast<const LogRecord*>(log->records->first->item);
  EXPECT_EQ(run->kind, 0);
  EXPECT_EQ(std::string(run->text), path);
  const auto* last = static_cast<const LogRecord*>(log->records->last->item);
  EXPECT_EQ(std::string(last->text), folder.Path("logged\\b.txt"));
  archive.Close();
  EXPECT_EQ(archive.GetLog(), nullptr);
}

}  // namespace
}  // namespace vzn::testing
