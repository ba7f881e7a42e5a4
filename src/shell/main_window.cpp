/*
 * Runs the installer behind a window. ShowMainWindow gathers the texts and passes them to the
 * front end with an events object, whose handlers the front end calls until the window closes. The
 * handlers return no outcome of their own but leave it in the shared runState, where the run in
 * progress also finds a request to stop. CancelRun serves the Cancel button and also ends a window
 * whose opening steps failed.
 */
#include "shell/main_window.h"

#include <cstdio>

#include "fs/path.h"
#include "shell/entry_format.h"
#include "shell/installation.h"
#include "shell/installation_run.h"
#include "shell/run_driver.h"

namespace vzn {

namespace {

constexpr size_t INFO_TEXT_SIZE = 4096;  // at most 4095 characters

// A style outside the three has no buttons of its own; it gets OK alone.
bool ShowStartPrompt(const Installation& installation) {
  const SfxSettings& s = installation.sfxSettings;
  const LanguageTable& table = installation.languageTable;
  Question question = {s.promptCaption[0] != '\0' ? s.promptCaption : LanguageText(table, TEXT_PROMPT_CAPTION),
                       s.promptText, LanguageText(table, TEXT_OK), nullptr};
  if (s.promptStyle == PROMPT_STYLE_YES_NO) {
    question.accept = LanguageText(table, TEXT_YES);
    question.decline = LanguageText(table, TEXT_NO);
  } else if (s.promptStyle == PROMPT_STYLE_OK_CANCEL) {
    question.decline = LanguageText(table, TEXT_CANCEL);
  }
  return installation.frontEnd->AskStartPrompt(question, s.promptStyle);
}

// Both texts pass through "%s", so a percent sign in them stays as it is. What exceeds the buffer
// is cut from the end, so the about text goes first.
void ShowInfo(const Installation& installation) {
  const char* infoText = installation.sfxSettings.infoText;
  const char* about = LanguageText(installation.languageTable, TEXT_ABOUT);
  char text[INFO_TEXT_SIZE];
  if (infoText[0] != '\0')
    std::snprintf(text, sizeof text, "%s\n\n%s", infoText, about);
  else
    std::snprintf(text, sizeof text, "%s", about);
  installation.frontEnd->ShowInformation(LanguageText(installation.languageTable, TEXT_INFORMATION), text);
}

// The window's handlers reach the run through this, nested inside the
// window's own run.
class ShellWindowEvents final : public WindowEvents {
 public:
  explicit ShellWindowEvents(Installation& installation) : installation_(installation) {}

  void Created(void* window) override { installation_.runState.mainWindow = window; }
  // A declined start prompt closes the window with 0, a failed authenticity
  // step with its code.
  bool Opened() override {
    RunState& runState = installation_.runState;
    // No installation has begun at this point, so CancelRun asks nothing, leaves resultCode alone
    // and returns true; its negation tells the window to close.
    if (runState.startPromptPending == 1 && !ShowStartPrompt(installation_)) return !CancelRun(installation_);
    // The flag is 1 for a program file of up to 16777216 bytes. Whatever happens here,
    // InstallationRun repeats the step before it extracts anything.
    if (runState.autoCheckAtStart != 1) return true;
    const ResultCode code = AuthenticityStep(installation_);
    if (code == 0) return true;
    runState.resultCode = code;
    return !CancelRun(installation_);
  }
  // The whole installation runs inside this handler. Cancel can arrive while it is still on the
  // stack, when the wait for the setup pumps messages.
  void Install() override { InstallationRun(installation_); }
  bool Cancel() override { return CancelRun(installation_); }
  void Info() override { ShowInfo(installation_); }

 private:
  Installation& installation_;
};

}  // namespace

void ShowMainWindow(Installation& installation) {
  const LanguageTable& table = installation.languageTable;
  char title[PATH_BUFFER_SIZE];
  FormatEntry(title, sizeof title, LanguageText(table, TEXT_MAIN_TITLE), "s",
              FileNamePart(installation.runState.ownPath));
  const MainWindowTexts texts = {title, installation.sfxSettings.welcomeText, LanguageText(table, TEXT_INSTALL),
                                 LanguageText(table, TEXT_CANCEL), LanguageText(table, TEXT_INFO_BUTTON)};
  // The events object and the title buffer live on this stack frame, so the front end may use them
  // only until RunMainWindow returns.
  ShellWindowEvents events(installation);
  installation.frontEnd->RunMainWindow(texts, events);
  installation.runState.mainWindow = nullptr;  // the final message has no owner
}

bool CancelRun(Installation& installation) {
  RunState& runState = installation.runState;
  // This must be tested first, because extractionStarted is still 1 while the setup is awaited. A
  // refusal leaves both resultCode and abortRequested untouched.
  if (runState.waitingForSetup == 1) {
    const LanguageTable& table = installation.languageTable;
    const Question question = {LanguageText(table, TEXT_INFORMATION), LanguageText(table, TEXT_CONFIRM_CANCEL),
                               LanguageText(table, TEXT_YES), LanguageText(table, TEXT_NO)};
    if (!installation.frontEnd->ConfirmCancel(question)) return false;
    runState.resultCode = RESULT_STOPPED;
  } else if (runState.extractionStarted == 1) {
    runState.resultCode = RESULT_STOPPED;
  }
  // During extraction the code set above is overwritten by what ExtractAll returns. This flag
  // lasts, and InstallationRun turns a success into RESULT_STOPPED when it is set.
  runState.abortRequested = 1;
  return true;
}

}  // namespace vzn
