#include "shell/main_window.h"

#include <cstdio>

#include "fs/path.h"
#include "shell/installation_run.h"
#include "shell/entry_format.h"
#include "shell/language_table.h"
#include "shell/final_message.h"
#include "shell/run_driver.h"
#include "shell/run_state.h"
#include "shell/sfx_settings.h"
#include "ui/front_end.h"

namespace vzn {

namespace {

constexpr size_t INFO_TEXT_SIZE = 4096;  // at most 4095 characters

// A style outside the three has no buttons of its own; it gets OK alone.
bool ShowStartPrompt() {
  const SfxSettings& s = sfxSettings;
  Question question = {s.promptCaption[0] != '\0' ? s.promptCaption : LanguageText(TEXT_PROMPT_CAPTION),
                       s.promptText, LanguageText(TEXT_OK), nullptr};
  if (s.promptStyle == PROMPT_STYLE_YES_NO) {
    question.accept = LanguageText(TEXT_YES);
    question.decline = LanguageText(TEXT_NO);
  } else if (s.promptStyle == PROMPT_STYLE_OK_CANCEL) {
    question.decline = LanguageText(TEXT_CANCEL);
  }
  return ActiveFrontEnd().AskStartPrompt(question, s.promptStyle);
}

void ShowInfo() {
  char text[INFO_TEXT_SIZE];
  if (sfxSettings.infoText[0] != '\0')
    std::snprintf(text, sizeof text, "%s\n\n%s", sfxSettings.infoText, LanguageText(TEXT_ABOUT));
  else
    std::snprintf(text, sizeof text, "%s", LanguageText(TEXT_ABOUT));
  ActiveFrontEnd().ShowInformation(LanguageText(TEXT_INFORMATION), text);
}

class ShellWindowEvents final : public WindowEvents {
 public:
  // A declined start prompt closes the window with 0, a failed authenticity
  // step with its code.
  void Created(void* window) override { runState.mainWindow = window; }
  bool Opened() override {
    if (runState.startPromptPending == 1 && !ShowStartPrompt()) return !CancelRun();
    if (runState.autoCheckAtStart != 1) return true;
    const ResultCode code = AuthenticityStep();
    if (code == 0) return true;
    runState.resultCode = code;
    return !CancelRun();
  }
  void Install() override { InstallationRun(); }
  bool Cancel() override { return CancelRun(); }
  void Info() override { ShowInfo(); }
};

}  // namespace

void ShowMainWindow() {
  char title[PATH_BUFFER_SIZE];
  FormatEntry(title, sizeof title, LanguageText(TEXT_MAIN_TITLE), "s", FileNamePart(runState.ownPath));
  const MainWindowTexts texts = {title, sfxSettings.welcomeText, LanguageText(TEXT_INSTALL),
                                 LanguageText(TEXT_CANCEL), LanguageText(TEXT_INFO_BUTTON)};
  ShellWindowEvents events;
  ActiveFrontEnd().RunMainWindow(texts, events);
  runState.mainWindow = nullptr;  // the final message has no owner
}

bool CancelRun() {
  if (runState.waitingForSetup == 1) {
    const Question question = {LanguageText(TEXT_INFORMATION), LanguageText(TEXT_CONFIRM_CANCEL),
                               LanguageText(TEXT_YES), LanguageText(TEXT_NO)};
    if (!ActiveFrontEnd().ConfirmCancel(question)) return false;
    runState.resultCode = RESULT_STOPPED;
  } else if (runState.extractionStarted == 1) {
    runState.resultCode = RESULT_STOPPED;
  }
  runState.abortRequested = 1;
  return true;
}

}  // namespace vzn
