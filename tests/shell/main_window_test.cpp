/*
 * Plays the main window with a scripted front end and checks the result code, the dialogs shown
 * and what stays in the temporary folder. Show first locates the payload built from the settings
 * and then runs the window until it closes, so the checks come after it returns. A test sets the
 * user's part beforehand: a list of actions, the answers to questions, or an onPump hook that
 * presses Cancel during a run.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/installer_fixture.h"
#include "shell/final_message.h"

namespace vzn {
namespace {

using Action = testing::ScriptedFrontEnd::Action;
using testing::StandInParameters;

class MainWindowTest : public testing::InstallerTest {
 protected:
  // A window run that starts the stand-in with words.
  SfxSettingsValues Settings(const std::vector<std::string>& words = {"exit"}) const {
    SfxSettingsValues settings = testing::SilentSetup(testing::STAND_IN_NAME, StandInParameters(words));
    settings.silent = 0;
    settings.welcomeText = "Welcome!";
    return settings;
  }
  void Show(const SfxSettingsValues& settings, const std::string& archive) {
    Locate(settings, archive);
    ShowMainWindow(installation_);
  }
  void Show(const SfxSettingsValues& settings) { Show(settings, testing::ArchiveBytes(WithStandIn())); }
};

TEST_F(MainWindowTest, TheWindowShowsTitleWelcomeAndItsThreeChoices) {
  frontEnd_.actions = {Action::Cancel};
  Show(Settings());
  EXPECT_EQ(frontEnd_.Shown("window"),
            std::vector<std::string>{"Entry 52 | Welcome! | Entry 5 Entry 3 Entry 7"});
}

TEST_F(MainWindowTest, CancelBeforeInstallEndsWithoutAnything) {
  frontEnd_.actions = {Action::Cancel};
  Show(Settings());
  EXPECT_EQ(runState.resultCode, 0);
  EXPECT_EQ(runState.abortRequested, 1);
  EXPECT_EQ(runState.extractionStarted, 0);
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(MainWindowTest, InstallRunsTheWholeInstallation) {
  const std::string record = folder_.Path("record.txt");
  Show(Settings({"record", testing::NativeText(record)}));
  EXPECT_EQ(runState.resultCode, 0);
  EXPECT_NE(testing::ReadWholeFile(record), "(no file)");
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(MainWindowTest, TheStartPromptComesInThreeStyles) {
  // expected lists caption, text, the two buttons and the style, with - for no second button. An
  // empty caption becomes entry 45, and style 7 gets the single button of style 0.
  const struct {
    int32_t style;
    const char* caption;
    const char* expected;
  } cases[] = {
      {0, "", "Entry 45 | Agree? | Entry 0 - | 0"},
      {1, "Licence", "Licence | Agree? | Entry 1 Entry 2 | 1"},
      {2, "", "Entry 45 | Agree? | Entry 0 Entry 3 | 2"},
      {7, "", "Entry 45 | Agree? | Entry 0 - | 7"},
  };
  for (const auto& c : cases) {
    SfxSettingsValues settings = Settings();
    settings.promptText = "Agree?";
    settings.promptCaption = c.caption;
    settings.promptStyle = c.style;
    // shown collects across runs, so without clearing it the second case would also find the first
    // prompt.
    frontEnd_.shown.clear();
    frontEnd_.actions = {Action::Cancel};
    Show(settings);
    EXPECT_EQ(frontEnd_.Shown("start prompt"), std::vector<std::string>{c.expected});
  }
}

TEST_F(MainWindowTest, ADeclinedStartPromptClosesTheWindowWith0) {
  SfxSettingsValues settings = Settings();
  settings.promptText = "Agree?";
  frontEnd_.startPromptAnswer = false;
  Show(settings, "not an archive: the authenticity step would fail");
  EXPECT_EQ(runState.resultCode, 0) << "the authenticity step comes only after the prompt";
  EXPECT_EQ(runState.abortRequested, 1);
  EXPECT_EQ(runState.extractionStarted, 0);
}

TEST_F(MainWindowTest, AFailedAuthenticityStepAtOpeningClosesTheWindowWithItsCode) {
  Show(Settings(), "not an archive");
  EXPECT_EQ(runState.resultCode, 9977);
  EXPECT_EQ(runState.extractionStarted, 0);
}

TEST_F(MainWindowTest, InfoShowsTheInfoTextAndTheAboutText) {
  frontEnd_.actions = {Action::Info, Action::Cancel};
  SfxSettingsValues settings = Settings();
  Show(settings);
  settings.infoText = "More about it";
  frontEnd_.actions = {Action::Info, Action::Cancel};
  Show(settings);
  // Both runs are still in shown: without an info text the about text stands alone, with one it
  // follows after an empty line.
  EXPECT_EQ(frontEnd_.Shown("information"),
            (std::vector<std::string>{"Entry 50 | Entry 47", "Entry 50 | More about it\n\nEntry 47"}));
}

TEST_F(MainWindowTest, CancelDuringExtractionStopsTheRun) {
  // The hook waits until progress has been shown, so that Cancel falls into the extraction, and
  // the abort check keeps it from pressing again.
  frontEnd_.onPump = [this](int) {
    if (!frontEnd_.Shown("progress").empty() && runState.abortRequested == 0) frontEnd_.PressCancel();
  };
  Show(Settings());
  EXPECT_EQ(runState.resultCode, RESULT_STOPPED);
  EXPECT_TRUE(frontEnd_.Shown("confirm").empty());
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(MainWindowTest, CancelWhileTheSetupRunsAsksFirst) {
  for (const bool confirmed : {false, true}) {
    bool pressed = false;
    frontEnd_.shown.clear();
    frontEnd_.confirmCancelAnswer = confirmed;
    frontEnd_.onPump = [&](int) {
      if (runState.waitingForSetup == 1 && !pressed) pressed = true, frontEnd_.PressCancel();
    };
    Show(Settings({"sleep", "300", testing::NativeText(folder_.Path("marker.txt"))}));
    EXPECT_EQ(frontEnd_.Shown("confirm"), std::vector<std::string>{"Entry 50 | Entry 54"});
    EXPECT_EQ(runState.resultCode, confirmed ? RESULT_STOPPED : 0) << confirmed;
  }
}

}  // namespace
}  // namespace vzn
