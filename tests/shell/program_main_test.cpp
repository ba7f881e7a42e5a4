/*
 * Runs whole installers inside the test process and checks the exit code that RunInstaller
 * returns. Run writes an installer file, resets the run state, points it at that file and starts
 * the run, so one test can call it repeatedly and read the state of the last run afterwards.
 * Messages collect in the process-wide list behind ShownMessages, which SetUp empties because it
 * outlives a single test.
 */
#include "shell/program_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handoff/folder_cleanup.h"
#include "shell/installer_fixture.h"
#include "shell/final_message.h"

namespace vzn {
namespace {

using Action = testing::ScriptedFrontEnd::Action;
using testing::ShownMessages;
using testing::StandInParameters;

class ProgramMainTest : public testing::InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    ShownMessages().clear();
  }

  // The installer's exit code, run as the program would run itself.
  int Run(const SfxSettingsValues& settings, const std::string& archive) {
    testing::WriteInstaller(Installer(), settings, archive);
    runState = RunState{};
    // copy adds no terminating zero; the path ends at the zeros that the fresh RunState above
    // leaves behind it.
    Installer().copy(runState.ownPath, Installer().size());
    // Leftovers that the run itself must clear: tests expect 0 in both fields afterwards, which an
    // already zeroed state would show without any work.
    installation_.cleanupStatus.status = 5;
    runState.waitingForSetup = 1;
    return RunInstaller(installation_);
  }
  int Run(const SfxSettingsValues& settings) { return Run(settings, testing::ArchiveBytes(WithStandIn())); }

  static SfxSettingsValues Window(SfxSettingsValues settings) {
    settings.silent = 0;
    return settings;
  }
};

TEST_F(ProgramMainTest, SilentRunsEndWithTheExitCodeOfTheirResult) {
  EntryDescription damaged = FileEntry("broken.bin", "contents");
  // A checksum that does not match the contents makes extraction fail, which is exit code 4 rather
  // than the 8 of a missing setup program or archive.
  damaged.crc = 1;
  const SfxSettingsValues exits = testing::SilentSetup(testing::STAND_IN_NAME, StandInParameters({"exit"}));
  EXPECT_EQ(Run(exits), 0);
  EXPECT_EQ(installation_.cleanupStatus.status, 0) << "prepared for the run";
  EXPECT_EQ(Run(exits, testing::ArchiveBytes(WithStandIn({damaged}))), 4);
  EXPECT_EQ(Run(testing::SilentSetup("missing.exe")), 8);
  EXPECT_EQ(Run(exits, "no archive"), 8);
  EXPECT_TRUE(ShownMessages().empty()) << "a silent run shows no final message";
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(ProgramMainTest, ASilentRunStoppedDuringExtractionExitsWith9) {
  frontEnd_.onPump = [this](int) {
    if (!frontEnd_.Shown("progress").empty()) runState.abortRequested = 1;
  };
  EXPECT_EQ(Run(testing::SilentSetup(testing::STAND_IN_NAME, "exit")), 9);
  EXPECT_EQ(runState.resultCode, RESULT_STOPPED);
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(ProgramMainTest, AWindowRunShowsTheFinalMessageOfAFailure) {
  EXPECT_EQ(Run(Window(testing::SilentSetup("missing.exe"))), 8);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "Entry 43") << "the test table's entry has no insert";
  EXPECT_EQ(runState.waitingForSetup, 0) << "cleared at start";
}

TEST_F(ProgramMainTest, WindowRunsThatInstallOrAreCancelledBeforeExitWith0) {
  for (const Action action : {Action::Install, Action::Cancel}) {
    frontEnd_.actions = {action};
    EXPECT_EQ(Run(Window(testing::SilentSetup(testing::STAND_IN_NAME, StandInParameters({"exit"})))), 0);
    // Both runs exit with 0, so this flag tells them apart: it is 1 after Install and 0 after
    // Cancel.
    EXPECT_EQ(runState.extractionStarted, action == Action::Install ? 1 : 0);
  }
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(ProgramMainTest, AProgramWithoutPayloadEndsWithItsStartupCode) {
  ASSERT_TRUE(testing::WriteWholeFile(Installer(), "just a program"));
  runState = RunState{};
  Installer().copy(runState.ownPath, Installer().size());
  EXPECT_EQ(RunInstaller(installation_), -1);
  EXPECT_EQ(ShownMessages().size(), 1u);
}

}  // namespace
}  // namespace vzn
