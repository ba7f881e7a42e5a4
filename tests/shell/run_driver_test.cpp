/*
 * Drives AuthenticityStep and ExtractAll directly, without the rest of an installer run. Locate
 * writes an archive into an installer file and finds the payload there; the test then calls the
 * steps and reads the shared run state, the scripted front end's record and the files in its
 * folder. What one step leaves in the run state, such as a known directory password or a completed
 * signature check, carries over to the next call on the same installation.
 */
#include "shell/run_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/installer_fixture.h"
#include "shell/scripted_front_end.h"

namespace vzn {
namespace {

using testing::TempFolder;

ArchiveDescription ThreeEntries() {
  ArchiveDescription archive;
  archive.items = {FileEntry("a.txt", "alpha"), DirectoryEntry("sub"), FileEntry("sub\\b.txt", "beta")};
  return archive;
}

class RunDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  void Locate(const ArchiveDescription& archive, const SfxSettingsValues& settings = {}) {
    Locate(testing::ArchiveBytes(archive), settings);
  }
  void Locate(const std::string& archive, const SfxSettingsValues& settings = {}) {
    testing::WriteInstaller(installer_, settings, archive);
    testing::LocateInstaller(installation_, installer_);
  }

  // The declaration order counts: installer_ takes its path from folder_, and installation_ takes
  // the address of frontEnd_. Destruction runs in reverse, so installation_ closes the installer
  // file before folder_ goes.
  TempFolder folder_;
  const std::string installer_ = folder_.Path("installer.exe");
  testing::ScriptedFrontEnd frontEnd_;
  testing::TestInstallation installation_{&frontEnd_};
  RunState& runState = installation_.runState;
};

TEST_F(RunDriverTest, AnUnsignedArchivePassesTheAuthenticityStepSilently) {
  Locate(ThreeEntries());
  // A stale code that the step must overwrite even when there is nothing to report.
  runState.resultCode = 77;
  EXPECT_EQ(AuthenticityStep(installation_), 0);
  EXPECT_EQ(runState.resultCode, 0) << "the pass's code is the run's";
  EXPECT_EQ(runState.authenticityChecked, 0);
  EXPECT_TRUE(frontEnd_.Shown("signature").empty());
  EXPECT_EQ(testing::FolderNames(folder_.Path("")), std::vector<std::string>{"installer.exe"})
      << "nothing extracted";
}

// A stub built for one publisher runs nothing that its anchor has not signed.
TEST_F(RunDriverTest, AStubThatRequiresASignatureRefusesAnUnsignedArchive) {
  Locate(ThreeEntries());
  installation_.signatureRequired = true;
  const ResultCode code = AuthenticityStep(installation_);
  EXPECT_EQ(code, RESULT_SIGNATURE_MALFORMED);
  EXPECT_EQ(runState.resultCode, RESULT_SIGNATURE_MALFORMED);
  EXPECT_EQ(runState.authenticityChecked, 0);
}

TEST_F(RunDriverTest, AStepThatHasShownAValidSignatureIsNotRepeated) {
  Locate(ThreeEntries());
  runState.authenticityChecked = 1;
  // The file now holds no archive, so a step that opened it again would fail; a result of 0 shows
  // that the flag alone decided.
  ASSERT_TRUE(testing::WriteWholeFile(installer_, "no archive any more"));
  EXPECT_EQ(AuthenticityStep(installation_), 0);
  EXPECT_EQ(frontEnd_.pumps, 0) << "the archive was not opened";
}

TEST_F(RunDriverTest, AFileWithoutArchiveFailsBothOperations) {
  Locate(std::string("not an archive"));
  const ResultCode code = AuthenticityStep(installation_);
  EXPECT_EQ(code, 9977);
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("out").c_str()), code);
  EXPECT_EQ(runState.directoryPasswordKnown, 0);
}

TEST_F(RunDriverTest, ExtractAllWritesEveryEntryWithItsFolders) {
  Locate(ThreeEntries());
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("out\\").c_str()), 0) << "a trailing backslash is accepted";
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("out\\a.txt")), "alpha");
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("out\\sub\\b.txt")), "beta");
  // A folder's stored name ends in a backslash: it has no file name to show.
  EXPECT_EQ(frontEnd_.Shown("progress"), (std::vector<std::string>{"a.txt", "", "b.txt"}));
}

// The program's own file is read through the handle that found the payload:
// a file renamed over its path between the check and the extraction is never
// read (where the system refuses the rename, nothing changes either).
TEST_F(RunDriverTest, AFileSwappedInAfterTheCheckIsNotExtracted) {
  Locate(ThreeEntries());
  EXPECT_EQ(AuthenticityStep(installation_), 0);
  ArchiveDescription forged;
  forged.items = {FileEntry("a.txt", "forged")};
  const std::string forgery = folder_.Path("forged.exe");
  testing::WriteInstaller(forgery, {}, testing::ArchiveBytes(forged));
  // Passing an error_code keeps rename from throwing where the system refuses it. The outcome is
  // not checked, because the original contents must be extracted either way.
  std::error_code refused;
  std::filesystem::rename(TempFolder::Native(forgery), TempFolder::Native(installer_), refused);
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("out").c_str()), 0);
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("out\\a.txt")), "alpha");
}

TEST_F(RunDriverTest, TheDirectoryPasswordIsAskedOncePerRun) {
  ArchiveDescription archive = ThreeEntries();
  archive.encryptedHeaders = true;
  archive.directoryPassword = "hidden";
  Locate(archive);
  // The second entry is a spare: a repeated question would consume it and raise the count of shown
  // questions from 1 to 2.
  frontEnd_.passwords = {"hidden", "never used"};
  EXPECT_EQ(AuthenticityStep(installation_), 0);
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("out").c_str()), 0);
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("again").c_str()), 0);
  EXPECT_EQ(frontEnd_.Shown("directory password").size(), 1u);
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("again\\sub\\b.txt")), "beta");
}

TEST_F(RunDriverTest, ADeclinedDirectoryPasswordStopsTheRun) {
  ArchiveDescription archive = ThreeEntries();
  archive.encryptedHeaders = true;
  archive.directoryPassword = "hidden";
  Locate(archive);
  // The script holds no passwords, so the front end declines the question, and the step ends as
  // stopped by the user.
  EXPECT_EQ(AuthenticityStep(installation_), RESULT_STOPPED);
  EXPECT_EQ(runState.directoryPasswordKnown, 0);
}

TEST_F(RunDriverTest, ACancelDuringExtractionStopsTheEngine) {
  Locate(ThreeEntries());
  frontEnd_.onPump = [this](int) {
    // Progress for a.txt is recorded at 0 percent, and a later pump sets the abort flag. The
    // engine must notice it before the next entry, so neither the line for sub nor b.txt appears.
    if (!frontEnd_.Shown("progress").empty()) runState.abortRequested = 1;
  };
  EXPECT_EQ(ExtractAll(installation_, folder_.Path("out").c_str()), RESULT_STOPPED);
  EXPECT_EQ(frontEnd_.Shown("progress"), std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(std::filesystem::exists(TempFolder::Native(folder_.Path("out\\sub\\b.txt"))));
}

}  // namespace
}  // namespace vzn
