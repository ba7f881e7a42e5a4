#include "shell/installation_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/temp_folder.h"
#include "fs/temp_name.h"
#include "shell/installer_fixture.h"
#include "shell/scripted_front_end.h"
#include "sys/environment.h"
#include "sys/result_code.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::StandInParameters;
using testing::TempFolder;

// Installers whose archive carries the stand-in setup program, run with the
// system's temporary folder pointed at tmp\ of the test's folder.
class InstallationRunTest : public testing::InstallerTest {
 protected:
  // Locate has to come first, as it writes the installer and resets the run state that
  // InstallationRun then works on.
  void Run(const SfxSettingsValues& settings, const std::string& archive) {
    Locate(settings, archive);
    InstallationRun(installation_);
  }
};

TEST_F(InstallationRunTest, StartsTheSetupInAPrivateFolderWaitsAndRemovesTheFolder) {
  const std::string record = folder_.Path("record.txt");
  const SfxSettingsValues settings = testing::SilentSetup(
      testing::STAND_IN_NAME, StandInParameters({"record", testing::NativeText(record), "one", "two words"}));
  std::vector<std::string> seenWhileWaiting;
  frontEnd_.onPump = [&](int) {
    // The private folder is gone once the run returns, so its name is taken during the wait; the
    // first sight is kept.
    if (runState.waitingForSetup == 1 && seenWhileWaiting.empty()) seenWhileWaiting = LeftInTemp();
  };
  Run(settings, testing::ArchiveBytes(WithStandIn()));

  EXPECT_EQ(runState.resultCode, 0);
  EXPECT_EQ(runState.extractionStarted, 1);
  EXPECT_EQ(runState.waitingForSetup, 0);
  EXPECT_TRUE(LeftInTemp().empty()) << "removed";
  ASSERT_EQ(seenWhileWaiting.size(), 1u);
  const std::string named = seenWhileWaiting[0];
  EXPECT_TRUE(IsRandomName(named.c_str(), named.size())) << named;

  std::ifstream in(TempFolder::Native(record));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  const std::filesystem::path ran(lines[0]);
  // The first line is the folder the setup ran in, tmp\<random name>\Temp; the parameters follow
  // one per line, with "two words" still a single one.
  EXPECT_EQ(ran.filename(), "Temp");
  EXPECT_EQ(ran.parent_path().filename(), named);
  EXPECT_EQ(lines[1], "[one]");
  EXPECT_EQ(lines[2], "[two words]");
}

#ifndef _WIN32
TEST_F(InstallationRunTest, TheExtractionFolderIsTheUsersAlone) {
  std::vector<unsigned> modes;
  frontEnd_.onPump = [&](int) {
    if (runState.waitingForSetup != 1 || !modes.empty()) return;
    const std::filesystem::path named = TempFolder::Native(folder_.Path("tmp\\" + LeftInTemp().at(0)));
    for (const auto& path : {named, named / "Temp"}) {
      // lstat does not follow a link, so a link in place of the folder is not mistaken for what it
      // points to. A failed call gives 0, which matches no expected mode.
      struct stat info;
      modes.push_back(lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0);
    }
  };
  Run(testing::SilentSetup(testing::STAND_IN_NAME, "exit"), testing::ArchiveBytes(WithStandIn()));
  EXPECT_EQ(runState.resultCode, 0);
  EXPECT_EQ(modes, (std::vector<unsigned>{0700, 0700}));
}
#endif

// The temporary folder lies below a file: no folder can be made there.
TEST_F(InstallationRunTest, AFolderThatCannotBeMadeEndsTheRunWith5) {
  ASSERT_TRUE(testing::WriteWholeFile(folder_.Path("file"), "x"));
  Locate(testing::SilentSetup(testing::STAND_IN_NAME, "exit"), testing::ArchiveBytes(WithStandIn()));
#ifdef _WIN32
  const std::string unusable = folder_.Path("file\\tmp");  // below a file
#else
  // A TMPDIR below a file is passed over for /tmp; in /proc no one, not even
  // root, can make a folder.
  const std::string unusable = "\\proc";
#endif
  // Set on top of the fixture's scope, whose value it restores at the end of the test.
  testing::TemporaryFolderScope below(unusable);
  InstallationRun(installation_);
  EXPECT_EQ(runState.resultCode, RESULT_ACCESS_DENIED);
  EXPECT_EQ(runState.extractionStarted, 0);
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("file")), "x");
}

TEST_F(InstallationRunTest, AFailedAuthenticityStepExtractsNothing) {
  // The payload itself is found, as Locate asserts, so the run starts and fails only at the
  // archive.
  Run(testing::SilentSetup(testing::STAND_IN_NAME, "exit"), "no archive here");
  EXPECT_EQ(runState.resultCode, 9977);
  EXPECT_EQ(runState.extractionStarted, 0);
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(InstallationRunTest, ADamagedArchiveIsRemovedAndTheSetupNotStarted) {
  EntryDescription damaged = FileEntry("data\\broken.bin", "contents");
  damaged.crc = 0x12345678;  // the engine reports a plain entry's checksum as invalid data
  const std::string marker = folder_.Path("marker.txt");
  // Had the setup been started, it would have written the marker after a sleep of 0; its absence
  // shows that it was not.
  Run(testing::SilentSetup(testing::STAND_IN_NAME,
                           StandInParameters({"sleep", "0", testing::NativeText(marker)})),
      testing::ArchiveBytes(WithStandIn({damaged})));
  EXPECT_EQ(runState.resultCode, 9964);
  EXPECT_TRUE(LeftInTemp().empty());
  EXPECT_FALSE(std::filesystem::exists(TempFolder::Native(marker)));
}

TEST_F(InstallationRunTest, ASetupThatCannotStartGives106) {
  // The archive extracts as usual but holds no missing.exe, so only the start of the setup fails.
  Run(testing::SilentSetup("missing.exe"), testing::ArchiveBytes(WithStandIn()));
  EXPECT_EQ(runState.resultCode, RESULT_SETUP_NOT_STARTED);
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(InstallationRunTest, ACancelDuringExtractionStopsAndCleansUp) {
  frontEnd_.onPump = [this](int) {
    // Cancel waits for the first progress entry, so it falls into the extraction and not before
    // it.
    if (!frontEnd_.Shown("progress").empty()) runState.abortRequested = 1;
  };
  Run(testing::SilentSetup(testing::STAND_IN_NAME, "exit"), testing::ArchiveBytes(WithStandIn()));
  EXPECT_EQ(runState.resultCode, RESULT_STOPPED);
  EXPECT_EQ(runState.waitingForSetup, 0) << "never got to the setup";
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(InstallationRunTest, ACancelWhileWaitingStopsTheWait) {
  // The setup outlives the test; what it writes at its end goes nowhere.
#ifdef _WIN32
  const std::string marker = "NUL";
#else
  const std::string marker = "\\dev\\null";
#endif
  frontEnd_.onPump = [this](int) {
    // Cancel is held back until the flag is 1, so the extraction is over and the setup has been
    // started.
    if (runState.waitingForSetup == 1) runState.abortRequested = 1;
  };
  Run(testing::SilentSetup(testing::STAND_IN_NAME,
                           StandInParameters({"sleep", "3000", testing::NativeText(marker)})),
      testing::ArchiveBytes(WithStandIn()));
  EXPECT_EQ(runState.resultCode, RESULT_STOPPED);
}

TEST_F(InstallationRunTest, AWindowRunShowsTheProgressUntilTheSetupRuns) {
  SfxSettingsValues settings = testing::SilentSetup(testing::STAND_IN_NAME, "exit");
  settings.silent = 0;
  Run(settings, testing::ArchiveBytes(WithStandIn()));
  EXPECT_EQ(runState.resultCode, 0);
  const std::vector<std::string> progress = frontEnd_.Shown("progress");
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), "begin");
  EXPECT_EQ(progress[1], testing::STAND_IN_NAME);
}

}  // namespace
}  // namespace vzn
