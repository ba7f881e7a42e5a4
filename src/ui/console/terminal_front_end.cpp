/*
 * Turns the window's texts and questions into lines on a terminal and the typed lines into
 * answers. Questions print a block and then go through Choose for a numbered answer or AskLine for
 * free text. During a busy run the progress line is redrawn in place, and PumpMessages looks for
 * Escape. Whatever else prints first calls EndProgressLine, so that its text does not land on the
 * progress line.
 */
#include "ui/console/terminal_front_end.h"

#include <cstdio>
#include <cstring>

namespace vzn {

namespace {

constexpr int ESCAPE_KEY = 0x1B;
constexpr char ERASE_TO_LINE_END[] = "\x1b[K";

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(int input, int output)
    : terminal_(input, output),
      events_(nullptr),
      cancelLabel_(""),
      busy_(false),
      progressShown_(false),
      progressLabel_{} {}

// A Cancel that does not close the window (while the setup runs, declined)
// asks again; without an answer the window closes.
void TerminalFrontEnd::RunMainWindow(const MainWindowTexts& texts, WindowEvents& events) {
  events_ = &events;
  // Only the pointer is kept, and BeginProgress reads it later, so the text has to stay valid
  // until then.
  cancelLabel_ = texts.cancel;
  WriteBlock(texts.title, texts.welcome);
  if (events.Opened()) {
    const char* const answers[] = {texts.install, texts.cancel, texts.info};
    for (;;) {
      const int choice = Choose(answers, 3);
      if (choice == 0) {
        events.Install();
        break;
      }
      if (choice == 2) {
        events.Info();
        continue;
      }
      // Cancel is called first on purpose: the shell hears of it even when no answer came (-1),
      // and only then does the missing answer end the loop.
      if (events.Cancel() || choice < 0) break;
    }
  }
  EndProgressLine();
  busy_ = false;
  terminal_.RestoreMode();
  events_ = nullptr;
}

bool TerminalFrontEnd::AskStartPrompt(const Question& question, int32_t /*style*/) {
  WriteBlock(question.caption, question.text);
  const char* const answers[] = {question.accept, question.decline};
  // With a null decline the count is 1, so Choose does not touch the null label.
  return Choose(answers, question.decline != nullptr ? 2 : 1) == 0;
}

void TerminalFrontEnd::ShowInformation(const char* caption, const char* text) {
  WriteBlock(caption, text);
}

void TerminalFrontEnd::ShowSignature(const Question& question) {
  WriteBlock(question.caption, question.text);
}

bool TerminalFrontEnd::ConfirmCancel(const Question& question) {
  WriteBlock(question.caption, question.text);
  const char* const answers[] = {question.accept, question.decline};
  return Choose(answers, 2) == 0;
}

int TerminalFrontEnd::AskOverwrite(const OverwriteQuestion& question) {
  WriteBlock(question.caption, question.headline);
  WriteBlock(question.existingLine, question.existingDetails);
  WriteBlock(question.newLine, question.newDetails);
  const char* const answers[] = {question.replace, question.replaceAll, question.keep,
                                 question.cancel};
  // Same order as the answers above: typing 2 gives index 1 and so OVERWRITE_CHOICE_REPLACE_ALL.
  // The two arrays must change together.
  constexpr int CHOICES[] = {OVERWRITE_CHOICE_REPLACE, OVERWRITE_CHOICE_REPLACE_ALL,
                             OVERWRITE_CHOICE_KEEP, OVERWRITE_CHOICE_CANCEL};
  const int choice = Choose(answers, 4);
  return choice < 0 ? OVERWRITE_CHOICE_KEEP : CHOICES[choice];
}

bool TerminalFrontEnd::AskPassword(PasswordKind, const TextQuestion& question, char* answer) {
  return AskLine(question, answer, false);
}

bool TerminalFrontEnd::AskFolder(const TextQuestion& question, char* answer) {
  return AskLine(question, answer, true);
}

void TerminalFrontEnd::BeginProgress() {
  busy_ = true;
  // A question asked from now on still reads a whole line; ReadLine then returns to key mode, so
  // Escape keeps working.
  terminal_.EnterKeyMode();
  terminal_.Write("\nEsc: ");
  WriteLabel(cancelLabel_);
  terminal_.Write("\n");
}

void TerminalFrontEnd::ShowProgress(const char* entryName, int32_t percent) {
  char label[PROGRESS_LABEL_SIZE];
  FormatProgressLabel(label, entryName, percent);
  // An unchanged label is not written again. After other output progressShown_ is false, so the
  // line is redrawn even with the same text.
  if (progressShown_ && std::strcmp(label, progressLabel_) == 0) return;
  std::memcpy(progressLabel_, label, sizeof label);
  terminal_.Write("\r");
  terminal_.Write(label);
  // Clears what a longer label left behind: without it, "b (6 %)" written over "long.txt (5 %)"
  // would keep the old tail.
  terminal_.Write(ERASE_TO_LINE_END);
  progressShown_ = true;
}

void TerminalFrontEnd::EndProgress() { EndProgressLine(); }

// The setup's own output starts on a line of its own.
void TerminalFrontEnd::SetupStarting() { EndProgressLine(); }

void TerminalFrontEnd::PumpMessages() {
  // The order matters: a key is taken from the input only when the run is busy and there is a
  // window to cancel. Keys other than a lone Escape are read and dropped.
  if (!busy_ || events_ == nullptr || terminal_.PendingKey() != ESCAPE_KEY) return;
  EndProgressLine();
  events_->Cancel();
}

// Answers are numbered; a single answer is also taken with an empty line.
int TerminalFrontEnd::Choose(const char* const* answers, int count) {
  EndProgressLine();
  for (;;) {
    for (int i = 0; i < count; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%s[%d] ", i > 0 ? "  " : "", i + 1);
      terminal_.Write(number);
      WriteLabel(answers[i]);
    }
    terminal_.Write("\n> ");
    // Long enough to tell "2" from "25"; the part of a longer line that does not fit is dropped by
    // ReadLine.
    char line[8];
    if (!terminal_.ReadLine(line, sizeof line, true)) {
      terminal_.Write("\n");
      return -1;
    }
    if (line[0] == '\0' && count == 1) return 0;
    // Exactly one digit in range counts: with three answers "2" returns 1, while "4", "12" or an
    // empty line prints the choices again. A single digit limits count to 9.
    if (line[0] >= '1' && line[0] < '1' + count && line[1] == '\0') return line[0] - '1';
  }
}

// Labels carry the window's keyboard marks: "&Install", "&&" for a real '&'.
void TerminalFrontEnd::WriteLabel(const char* label) {
  char shown[PROGRESS_LABEL_SIZE];
  size_t length = 0;
  for (const char* p = label; *p != '\0' && length + 1 < sizeof shown; ++p) {
    // A mark is skipped and the character after it is copied: "&Install" shows as "Install" and
    // "A&&B" as "A&B". A mark at the very end has nothing after it and ends the label.
    if (*p == '&' && *++p == '\0') break;
    shown[length++] = *p;
  }
  shown[length] = '\0';
  terminal_.Write(shown);
}

void TerminalFrontEnd::WriteBlock(const char* caption, const char* text) {
  EndProgressLine();
  if (caption[0] != '\0') {
    terminal_.Write("\n");
    terminal_.Write(caption);
  }
  terminal_.Write("\n");
  terminal_.Write(text);
  terminal_.Write("\n");
}

// An empty line keeps the proposed answer.
bool TerminalFrontEnd::AskLine(const TextQuestion& question, char* answer, bool echo) {
  WriteBlock(question.caption, question.text);
  terminal_.Write("Enter: ");
  WriteLabel(question.ok);
  terminal_.Write("  Ctrl-D: ");
  WriteLabel(question.cancel);
  terminal_.Write("\n");
  if (question.label != nullptr) {
    WriteLabel(question.label);
    terminal_.Write(" ");
  }
  // Shows the proposed answer only with echo on, so a hidden answer is not printed here either.
  if (echo && answer[0] != '\0') {
    terminal_.Write("[");
    terminal_.Write(answer);
    terminal_.Write("] ");
  }
  terminal_.Write("> ");
  // Holds 270 characters and the terminator, so answer must have room for 271 bytes. It is written
  // only after a complete line, and a decline leaves the proposal as it was.
  char line[ANSWER_CAPACITY + 1];
  if (!terminal_.ReadLine(line, sizeof line, echo)) {
    terminal_.Write("\n");
    return false;
  }
  if (line[0] != '\0') std::memcpy(answer, line, std::strlen(line) + 1);
  return true;
}

void TerminalFrontEnd::EndProgressLine() {
  if (!progressShown_) return;
  terminal_.Write("\n");
  progressShown_ = false;
}

}  // namespace vzn
