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

class WindowFrontEnd final : public FrontEnd {
 public:
  void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) override {
    RunMainWindowDialog(texts, events);
  }
  bool AskStartPrompt(const Question& question, int32_t style) override {
    const int answer = MessageBoxA(MainWindowHandle(), question.text, question.caption, StartPromptButtons(style));
    return answer == IDOK || answer == IDYES;
  }
  void ShowInformation(const char* caption, const char* text) override {
    MessageBoxA(MainWindowHandle(), text, caption, MB_OK | MB_ICONINFORMATION);
  }
  void ShowSignature(const Question& question) override { ShowSignatureDialog(question); }
  bool ConfirmCancel(const Question& question) override {
    return MessageBoxA(MainWindowHandle(), question.text, question.caption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
  }
  int AskOverwrite(const OverwriteQuestion& question) override { return AskOverwriteDialog(question); }
  bool AskPassword(PasswordKind kind, const TextQuestion& question, char* answer) override {
    return AskPasswordDialog(kind, question, answer);
  }
  bool AskFolder(const TextQuestion& question, char* answer) override { return AskFolderDialog(question, answer); }
  void BeginProgress() override {
    DisableStartButtons();
    ShowProgressBar();
  }
  void ShowProgress(const char* entryName, int32_t percent) override { ReportProgress(entryName, percent); }
  void EndProgress() override { HideProgressBarAndMinimise(); }
  void PumpMessages() override { PumpWindowMessages(); }
};

WindowFrontEnd windowFrontEnd;

}  // namespace

FrontEnd* PlatformFrontEnd() { return &windowFrontEnd; }

}  // namespace vzn
