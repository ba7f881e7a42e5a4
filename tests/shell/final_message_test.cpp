/*
 * Checks how a finished run is reported. A result code picks an entry of the language table and,
 * separately, an exit code; the entry is formatted when it takes a name or the code, and the
 * message is shown unless the run is silent. Messages land in one shared list instead of on
 * screen, which is why it is cleared before each use. Failures at startup take another path, with
 * built-in texts.
 */
#include "shell/final_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/shell_test_support.h"
#include "shell/test_installation.h"

namespace vzn {
namespace {

using testing::MakeLanguageText;
using testing::ShownMessages;

class FinalMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    ShownMessages().clear();
    // Both paths have a folder, which must not show up in the messages.
    std::snprintf(sfxSettings.setupProgram, sizeof sfxSettings.setupProgram, "bin\\setup.exe");
    std::snprintf(runState.ownPath, sizeof runState.ownPath, "C:\\Downloads\\install.exe");
  }

  void LoadTable(const std::map<int, std::string>& values) {
    ASSERT_TRUE(testing::LoadLanguageTableFrom(folder_, installation_.languageTable, MakeLanguageText(values)));
  }

  // The one message that ShowFinalMessage shows for code; its exit code in *exitCode.
  std::string MessageFor(ResultCode code, int* exitCode) {
    ShownMessages().clear();
    runState.resultCode = code;
    *exitCode = ShowFinalMessage(installation_);
    EXPECT_EQ(ShownMessages().size(), 1u);
    if (ShownMessages().empty()) return "(none)";
    EXPECT_EQ(ShownMessages()[0].caption, "(default)");
    return ShownMessages()[0].text;
  }

  testing::TempFolder folder_;
  testing::TestInstallation installation_;
  RunState& runState = installation_.runState;
  SfxSettings& sfxSettings = installation_.sfxSettings;
};

TEST_F(FinalMessageTest, PicksTheEntryOfTheCode) {
  LoadTable({{TEXT_SETUP_NOT_STARTED, "Die Datei '%s' konnte nicht ausgeführt werden."},
             {TEXT_OTHER_ERROR, "Fehler (%u) in %s."}});
  // Entries that LoadTable was not given read "Entry" and their number, so the text tells which
  // one was picked. Codes that share an entry can differ in exit code: 9963 and 3 both use
  // TEXT_OTHER_ERROR, yet end with 8 and 5.
  const struct {
    ResultCode code;
    const char* text;
    int exitCode;
  } cases[] = {
      {5, "Entry 36", 5},
      {8, "Entry 38", 7},
      {101, "Entry 41", 6},
      {2926, "Entry 42", 9},
      {9961, "Entry 40", 8},
      {9962, "Entry 35", 4},
      {9964, "Entry 39", 4},
      {9965, "Entry 37", 8},
      {9966, "Entry 37", 8},
      {9968, "Entry 37", 8},
      {9970, "Entry 37", 8},
      {9977, "Entry 37", 8},
      {106, "Die Datei 'setup.exe' konnte nicht ausgeführt werden.", 8},
      {9963, "Fehler (9963) in install.exe.", 8},
      {3, "Fehler (3) in install.exe.", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // No case expects -1, so an exit code left unset would fail.
    int exitCode = -1;
    EXPECT_EQ(MessageFor(c.code, &exitCode), c.text);
    EXPECT_EQ(exitCode, c.exitCode);
  }
}

TEST_F(FinalMessageTest, SilentRunShowsNothingButKeepsTheExitCode) {
  LoadTable({});
  sfxSettings.silent = 1;
  runState.resultCode = 9962;
  EXPECT_EQ(ShowFinalMessage(installation_), 4);
  EXPECT_TRUE(ShownMessages().empty());
}

// The entries come from the payload: a text that asks for other arguments
// than the code provides is shown as it stands, and fixed texts are never
// formatted.
TEST_F(FinalMessageTest, EntriesAreNeverFormattedWithArgumentsTheyDoNotTake) {
  LoadTable({{TEXT_SETUP_NOT_STARTED, "%s %s %n"},
             {TEXT_OTHER_ERROR, "%s (%u)"},
             {TEXT_ACCESS_DENIED, "100%% %s"}});
  int exitCode = 0;
  EXPECT_EQ(MessageFor(106, &exitCode), "%s %s %n");
  EXPECT_EQ(MessageFor(9963, &exitCode), "%s (%u)");
  // A fixed text keeps even its doubled percent sign, which formatting would have reduced to one.
  EXPECT_EQ(MessageFor(5, &exitCode), "100%% %s");
}

TEST_F(FinalMessageTest, MessageIsCutTo2047Characters) {
  // 2030 letters leave room for 17 of the 2047 characters, so the formatted tail ends inside
  // install.exe, after "instal".
  LoadTable({{TEXT_OTHER_ERROR, std::string(2030, 'e') + " (%u) in %s."}});
  int exitCode = 0;
  const std::string text = MessageFor(9963, &exitCode);
  EXPECT_EQ(text.size(), static_cast<size_t>(FINAL_MESSAGE_SIZE - 1));
  EXPECT_EQ(text.substr(2030), " (9963) in instal");
}

// No installation is passed in, only the code, so the texts cannot come from a test's language
// table. The code is returned unchanged, where ShowFinalMessage maps it to an exit code.
TEST(ReportStartupFailure, ShowsTheBuiltInTextsEvenInASilentRun) {
#ifdef _WIN32
  const std::string fuer = "f\xFCr";
#else
  const std::string fuer = "f\xC3\xBCr";
#endif
  const struct {
    int code;
    std::string text;
  } cases[] = {
      {-1, "Kann Metadaten nicht finden.\n\nCould not locate meta data."},
      {-2, "Kann Metadaten " + fuer + " Spracheinstellungen nicht finden.\n\n"
           "Could not locate meta data for language settings."},
      {5, "Der Zugriff auf den Temp-Ordner wurde verweigert.\n\nCould not access temp directory."},
      {7, "Zuwenig Speicher.\n\nInsufficient memory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ShownMessages().clear();
    EXPECT_EQ(ReportStartupFailure(c.code), c.code);
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text, c.text);
    EXPECT_EQ(ShownMessages()[0].caption, "Error");
  }
}

}  // namespace
}  // namespace vzn
