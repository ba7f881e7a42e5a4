#pragma once
// The window run on a terminal: the main window's texts and choices, the
// questions as numbered answers, passwords without echo, and one progress
// line. While the run is busy, Escape is the main window's Cancel.
#include "ui/console/terminal.h"
#include "ui/front_end.h"
#include "ui/progress_label.h"

namespace vzn {

class TerminalFrontEnd final : public FrontEnd {
 public:
  TerminalFrontEnd(int input, int output);

  void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) override;
  bool AskStartPrompt(const Question& question, int32_t style) override;
  void ShowInformation(const char* caption, const char* text) override;
  void ShowSignature(const Question& question) override;
  bool ConfirmCancel(const Question& question) override;
  int AskOverwrite(const OverwriteQuestion& question) override;
  bool AskPassword(PasswordKind kind, const TextQuestion& question, char* answer) override;
  bool AskFolder(const TextQuestion& question, char* answer) override;
  void BeginProgress() override;
  void ShowProgress(const char* entryName, int32_t percent) override;
  void EndProgress() override;
  void SetupStarting() override;
  void PumpMessages() override;

 private:
  // The index of the chosen answer, or -1 when none comes.
  int Choose(const char* const* answers, int count);
  void WriteLabel(const char* label);
  void WriteBlock(const char* caption, const char* text);
  bool AskLine(const TextQuestion& question, char* answer, bool echo);
  void EndProgressLine();

  Terminal terminal_;
  WindowEvents* events_;  // while the main window runs
  const char* cancelLabel_;
  bool busy_;             // from the start of the extraction to the end of the run
  bool progressShown_;    // the progress line is the terminal's last line
  char progressLabel_[PROGRESS_LABEL_SIZE];
};

}  // namespace vzn
