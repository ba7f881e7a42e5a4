// Until the installer has its window, a window run shows the welcome text
// in a message box with OK and Cancel, and asks only what a message box can:
// the start prompt. Questions that need a dialog are declined.
#include <windows.h>

#include "ui/front_end.h"

namespace vzn {

namespace {

UINT StartPromptButtons(int32_t style) {
  if (style == PROMPT_STYLE_YES_NO) return MB_YESNO | MB_ICONQUESTION;
  if (style == PROMPT_STYLE_OK_CANCEL) return MB_OKCANCEL | MB_ICONINFORMATION;
  return MB_OK | MB_ICONINFORMATION;
}

class MessageBoxFrontEnd final : public FrontEnd {
 public:
  void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) override {
    if (!events.Opened()) return;
    if (MessageBoxA(nullptr, texts.welcome, texts.title, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
      events.Install();
    else
      events.Cancel();
  }
  bool AskStartPrompt(const Question& question, int32_t style) override {
    const int answer = MessageBoxA(nullptr, question.text, question.caption, StartPromptButtons(style));
    return answer == IDOK || answer == IDYES;
  }
  void ShowInformation(const char* caption, const char* text) override {
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
  }
  void ShowSignature(const char* caption, const char* text) override {
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
  }
};

MessageBoxFrontEnd messageBoxFrontEnd;

}  // namespace

FrontEnd* PlatformFrontEnd() { return &messageBoxFrontEnd; }

}  // namespace vzn
