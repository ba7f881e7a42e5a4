#pragma once
// The one interface between the shell and what the user sees. The shell
// composes every text from the language table and decides what each answer
// means; a front end only presents texts and brings the answers back. This
// base class is the quiet front end of silent runs and of runs without anyone
// to ask: it shows nothing and declines every question that needs an answer.
#include <cstdint>

namespace vzn {

// What the main window reports; the shell answers (Install runs the whole
// installation inside the call).
class WindowEvents {
 public:
  // The window exists: it owns every later prompt and the setup's launch.
  virtual void Created(void* window) { (void)window; }
  virtual bool Opened() = 0;  // false: the shell has closed the window already
  virtual void Install() = 0;
  virtual bool Cancel() = 0;  // true: the window closes
  virtual void Info() = 0;

 protected:
  ~WindowEvents() = default;
};

struct MainWindowTexts {
  const char* title;
  const char* welcome;
  const char* install;
  const char* cancel;
  const char* info;
};

constexpr int32_t PROMPT_STYLE_OK = 0;         // information, OK
constexpr int32_t PROMPT_STYLE_YES_NO = 1;     // question, Yes and No
constexpr int32_t PROMPT_STYLE_OK_CANCEL = 2;  // information, OK and Cancel

// A question with one or two answers; the first one accepts. decline is null
// when the only answer is the accepting one.
struct Question {
  const char* caption;
  const char* text;
  const char* accept;
  const char* decline;
};

// The answers of the overwrite question are the ids of its buttons.
constexpr int OVERWRITE_CHOICE_REPLACE = 1;
constexpr int OVERWRITE_CHOICE_CANCEL = 2;
constexpr int OVERWRITE_CHOICE_KEEP = 7;
constexpr int OVERWRITE_CHOICE_REPLACE_ALL = 1108;

struct OverwriteQuestion {
  const char* caption;
  const char* headline;
  const char* existingLine;     // the line above the existing file's details
  const char* existingDetails;  // size and date
  const char* newLine;
  const char* newDetails;
  const char* fileName;         // the existing file's name, for its type's icon
  const char* replace;
  const char* replaceAll;
  const char* keep;
  const char* cancel;
};

// Which password a question asks for: the two have dialogs of their own.
enum class PasswordKind { File, Directory };

// A question answered with a line of text: a password or a folder.
struct TextQuestion {
  const char* caption;
  const char* text;
  const char* label;  // the field's label, or null
  const char* ok;
  const char* cancel;
};

// Answers of at most this many characters fit a path buffer.
constexpr int ANSWER_CAPACITY = 270;

class FrontEnd {
 public:
  // Runs the main window until Install has run or Cancel has closed it.
  // Here: nobody can be asked, so the run installs once the window is open.
  virtual void RunMainWindow(const MainWindowTexts& texts, WindowEvents& events);
  // True for OK or Yes. style: PROMPT_STYLE_*. Here: accepted only when it
  // offers no choice.
  virtual bool AskStartPrompt(const Question& question, int32_t style);
  virtual void ShowInformation(const char* caption, const char* text);
  // The signer's details, with one answer (question.accept).
  virtual void ShowSignature(const Question& question);
  // The confirmation of Cancel while the setup runs; true for Yes.
  virtual bool ConfirmCancel(const Question& question);
  // An OVERWRITE_CHOICE_*. Here: the existing file is kept.
  virtual int AskOverwrite(const OverwriteQuestion& question);
  // answer: a path buffer; on input the proposed text (empty for passwords).
  // False when declined.
  virtual bool AskPassword(PasswordKind kind, const TextQuestion& question, char* answer);
  virtual bool AskFolder(const TextQuestion& question, char* answer);
  // The progress shows from the start of the extraction until the setup
  // program runs.
  virtual void BeginProgress();
  virtual void ShowProgress(const char* entryName, int32_t percent);
  virtual void EndProgress();
  // The setup program is about to start and may write to the same screen.
  virtual void SetupStarting();
  // Lets the user act while the run is busy: a Cancel arrives here as the
  // main window's WindowEvents::Cancel.
  virtual void PumpMessages();

 protected:
  ~FrontEnd() = default;
};

// A silent run gets the quiet front end, a window run the platform's.
FrontEnd& ChooseFrontEnd(bool silent);
// The platform's front end for window runs (ui/console, ui/win32); null when
// there is no one to reach, as for a program started without a terminal.
FrontEnd* PlatformFrontEnd();

}  // namespace vzn
