// The front end of window runs on Windows: the main window with its progress
// bar, message boxes owned by it, and the prompt dialogs.
#include <windows.h>

#include "ui/front_end.h"
#include "ui/win32/main_window_dialog.h"
#include "ui/win32/prompt_dialogs.h"
#include "ui/win32/window_placement.h"

namespace vzn {

namespace {

UINT StartPromptButtons(int32_t style) {
  if (style == PROMPT_STYLE_YES_NO) return MB_YESNO | MB_ICONQUESTION;
  if (style == PROMPT_STYLE_OK_CANCEL) return MB_OKCANCEL | MB_ICONINFORMATION;
  return MB_OK | MB_ICONINFORMATION;
}

// The main window's record lives here, as long as the front end: the
// prompts and the progress reach the window through it, the window
// procedures through their windows' user data.
class WindowFrontEnd final : public FrontEnd {
 public:
  void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) override {
    RunMainWindowDialog(window_, texts, events);
  }
  bool AskStartPrompt(const Question& question, int32_t style) override {
    const int answer = MessageBoxA(window_.handle, question.text, question.caption, StartPromptButtons(style));
    return answer == IDOK || answer == IDYES;
  }
  void ShowInformation(const char* caption, const char* text) override {
    MessageBoxA(window_.handle, text, caption, MB_OK | MB_ICONINFORMATION);
  }
  void ShowSignature(const Question& question) override { ShowSignatureDialog(window_.handle, question); }
  bool ConfirmCancel(const Question& question) override {
    return MessageBoxA(window_.handle, question.text, question.caption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
  }
  int AskOverwrite(const OverwriteQuestion& question) override {
    return AskOverwriteDialog(window_.handle, question);
  }
  bool AskPassword(PasswordKind kind, const TextQuestion& question, char* answer) override {
    return AskPasswordDialog(window_.handle, kind, question, answer);
  }
  bool AskFolder(const TextQuestion& question, char* answer) override {
    return AskFolderDialog(window_.handle, question, answer);
  }
  void BeginProgress() override {
    DisableStartButtons(window_.handle);
    ShowProgressBar(window_.handle);
  }
  void ShowProgress(const char* entryName, int32_t percent) override {
    ReportProgress(window_.handle, entryName, percent);
  }
  void EndProgress() override { HideProgressBarAndMinimise(window_.handle); }
  void PumpMessages() override { PumpWindowMessages(); }

 private:
  MainWindow window_ = {};
};

// The one window front end of the process; the shell asks for it once and
// keeps it in the run's installation.
WindowFrontEnd windowFrontEnd;

}  // namespace

FrontEnd* PlatformFrontEnd() { return &windowFrontEnd; }

}  // namespace vzn
