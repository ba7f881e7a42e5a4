/*
 * Drives TerminalFrontEnd with scripted input and compares what it shows, returns and reports.
 * ScriptedTerminal stands in for the keyboard and the screen with two temporary files, and
 * RecordingEvents logs the calls that RunMainWindow makes into the window's events. Input is
 * written before the front end reads it, so the end of the file plays the part of the user closing
 * the input. The last test uses a pseudo-terminal instead, because echo and single-key reading
 * exist only on a real terminal device.
 */
#include "ui/console/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vzn {
namespace {

// What the user types, from a file, and what the terminal shows, into one.
class ScriptedTerminal {
 public:
  explicit ScriptedTerminal(const std::string& typed) {
    input_ = std::tmpfile();
    output_ = std::tmpfile();
    std::fputs(typed.c_str(), input_);
    // The front end reads through the descriptor, not through this stream. The text must therefore
    // leave the stream's buffer, and the file position must go back to the start, or the front end
    // would find the end of input at once.
    std::fflush(input_);
    std::rewind(input_);
  }
  ~ScriptedTerminal() {
    std::fclose(input_);
    std::fclose(output_);
  }
  int Input() const { return fileno(input_); }
  int Output() const { return fileno(output_); }
  std::string Shown() const {
    std::string text;
    char buffer[4096];
    ssize_t got;
    // pread takes its own offset and leaves the file position alone, so the front end's next
    // output still lands at the end and Shown can be called repeatedly.
    for (off_t at = 0; (got = pread(Output(), buffer, sizeof buffer, at)) > 0; at += got) text.append(buffer, got);
    return text;
  }

 private:
  FILE* input_;
  FILE* output_;
};

class RecordingEvents final : public WindowEvents {
 public:
  bool Opened() override {
    log.push_back("opened");
    return opens;
  }
  void Install() override {
    log.push_back("install");
    // With a front end set, the call nests: RunMainWindow calls Install, which calls PumpMessages,
    // which may call Cancel before Install returns. Without one, Install just logs.
    if (frontEnd != nullptr) {  // the run: progress, and a pump that may bring Cancel
      frontEnd->BeginProgress();
      frontEnd->ShowProgress("a.txt", 10);
      frontEnd->PumpMessages();
    }
  }
  bool Cancel() override {
    log.push_back("cancel");
    return closesOnCancel;
  }
  void Info() override { log.push_back("info"); }

  std::vector<std::string> log;
  // The answers given to RunMainWindow: a false opens ends it right after Opened, and a false
  // closesOnCancel keeps the window open after a Cancel choice.
  bool opens = true;
  bool closesOnCancel = true;
  FrontEnd* frontEnd = nullptr;
};

// A single '&' is dropped from a shown label and a double one shows as one, so "&About && more"
// appears as "About & more".
const MainWindowTexts TEXTS = {"Title", "Welcome!", "&Install", "Cancel", "&About && more"};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TerminalFrontEndTest, TheMainWindowOffersNumberedChoicesUntilOneEndsIt) {
  // The x, the 9 and the empty line match no choice and leave no trace in the log. The 3 logs info
  // and the window goes on, then the 1 installs and ends it.
  ScriptedTerminal terminal("x\n9\n3\n\n1\n");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  RecordingEvents events;
  frontEnd.RunMainWindow(TEXTS, events);
  EXPECT_EQ(events.log, (std::vector<std::string>{"opened", "info", "install"}));
  const std::string shown = terminal.Shown();
  EXPECT_TRUE(Contains(shown, "Title\nWelcome!\n")) << shown;
  EXPECT_TRUE(Contains(shown, "[1] Install  [2] Cancel  [3] About & more\n> ")) << shown;
}

TEST(TerminalFrontEndTest, CancelAndTheEndOfInputCloseTheWindow) {
  const struct {
    const char* typed;
    bool closesOnCancel;
    std::vector<std::string> log;
  } cases[] = {
      {"2\n", true, {"opened", "cancel"}},
      {"", true, {"opened", "cancel"}},
      {"2\n", false, {"opened", "cancel", "cancel"}},  // the second comes from the end of input
  };
  // In the third case the 2 is refused and the window asks again. The end of input then brings
  // another Cancel and ends the loop although that is refused too, since no further answer could
  // come.
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.typed);
    TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
    RecordingEvents events;
    events.closesOnCancel = c.closesOnCancel;
    frontEnd.RunMainWindow(TEXTS, events);
    EXPECT_EQ(events.log, c.log) << c.typed;
  }
  ScriptedTerminal terminal("1\n");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  RecordingEvents events;
  // The typed 1 must have no effect here, as no choice is taken when Opened returns false.
  events.opens = false;
  frontEnd.RunMainWindow(TEXTS, events);
  EXPECT_EQ(events.log, std::vector<std::string>{"opened"});
}

TEST(TerminalFrontEndTest, EscapeWhileTheRunIsBusyIsTheWindowsCancel) {
  // The first line picks Install, and the bytes after it wait for the pump inside the run. A lone
  // Escape cancels, but an arrow key also starts with that byte and must not, and neither must an
  // ordinary letter.
  const struct {
    const char* typed;
    bool cancels;
  } cases[] = {{"1\n\x1b", true}, {"1\n\x1b[A", false}, {"1\nq", false}};
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.typed);
    TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
    RecordingEvents events;
    events.frontEnd = &frontEnd;
    frontEnd.RunMainWindow(TEXTS, events);
    EXPECT_EQ(events.log.back() == "cancel", c.cancels) << c.typed;
    // The label follows a carriage return, and \x1b[K erases what a longer earlier line left
    // behind. Install never calls EndProgress here, so the closing newline must come from the
    // front end itself.
    EXPECT_TRUE(Contains(terminal.Shown(), "Esc: Cancel\n\ra.txt (10 %)\x1b[K\n")) << terminal.Shown();
  }
  ScriptedTerminal terminal("\x1b");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  frontEnd.PumpMessages();  // no window, nothing busy: the key stays unread
  // Moving by 0 from the current position reports it, and 0 shows that no byte was consumed.
  EXPECT_EQ(lseek(terminal.Input(), 0, SEEK_CUR), 0);
}

TEST(TerminalFrontEndTest, TheProgressLineIsRewrittenOnlyWhenItChanges) {
  ScriptedTerminal terminal("");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  frontEnd.ShowProgress("a.txt", 0);
  frontEnd.ShowProgress("a.txt", 0);
  frontEnd.ShowProgress("a.txt", 50);
  frontEnd.ShowProgress("", 0);
  frontEnd.SetupStarting();
  frontEnd.EndProgress();
  // Five calls could have written a line, but the repeated 0 % adds nothing. An empty name still
  // counts as a change, and SetupStarting and EndProgress together add a single newline.
  EXPECT_EQ(terminal.Shown(), "\ra.txt (0 %)\x1b[K\ra.txt (50 %)\x1b[K\r (0 %)\x1b[K\n");
}

TEST(TerminalFrontEndTest, QuestionsTakeTheirNumberedAnswers) {
  const Question yesNo = {"Caption", "Agree?", "Yes", "No"};
  const Question okOnly = {"", "Note", "OK", nullptr};
  // A null second label makes a question with one answer, where an empty line accepts. With two
  // answers an empty line refuses. The end of input refuses the single-answer question too.
  const struct {
    const Question* question;
    const char* typed;
    bool accepted;
  } cases[] = {{&yesNo, "1\n", true},  {&yesNo, "2\n", false}, {&yesNo, "\n", false},
               {&okOnly, "\n", true}, {&okOnly, "1\n", true}, {&okOnly, "", false}};
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.typed);
    TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
    EXPECT_EQ(frontEnd.AskStartPrompt(*c.question, PROMPT_STYLE_YES_NO), c.accepted) << c.typed;
  }
  ScriptedTerminal terminal("1\n");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  EXPECT_TRUE(frontEnd.ConfirmCancel(yesNo));
  EXPECT_EQ(terminal.Shown(), "\nCaption\nAgree?\n[1] Yes  [2] No\n> ");
}

TEST(TerminalFrontEndTest, TheOverwriteQuestionShowsBothFilesAndMapsItsAnswers) {
  const OverwriteQuestion question = {"Replace", "Replace 'a'?", "Existing:", "5 bytes", "New:",
                                      "7 bytes", "a", "OK", "Yes to &All", "No", "Cancel"};
  // The end of input keeps the existing file and does not cancel the run, so a missing answer
  // never overwrites anything.
  const struct {
    const char* typed;
    int choice;
  } cases[] = {{"1\n", OVERWRITE_CHOICE_REPLACE},
               {"2\n", OVERWRITE_CHOICE_REPLACE_ALL},
               {"3\n", OVERWRITE_CHOICE_KEEP},
               {"4\n", OVERWRITE_CHOICE_CANCEL},
               {"", OVERWRITE_CHOICE_KEEP}};
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.typed);
    TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
    EXPECT_EQ(frontEnd.AskOverwrite(question), c.choice) << c.typed;
    EXPECT_TRUE(Contains(terminal.Shown(), "Replace\nReplace 'a'?\n\nExisting:\n5 bytes\n\nNew:\n7 bytes\n"
                                           "[1] OK  [2] Yes to All  [3] No  [4] Cancel\n"));
  }
}

TEST(TerminalFrontEndTest, TextAnswersReplaceTheProposalUnlessEmpty) {
  const TextQuestion question = {"Password", "Enter it", "Password:", "OK", "Cancel"};
  // The line ending is removed, with its \r if there is one. An empty line accepts the proposal.
  // Text that ends without a newline counts as cancelled, and the proposal stays in the buffer
  // untouched.
  const struct {
    const char* typed;
    const char* proposed;
    bool answered;
    const char* answer;
  } cases[] = {{"secret\r\n", "", true, "secret"},
               {"\n", "D:\\disks\\", true, "D:\\disks\\"},
               {"E\n", "D:\\disks\\", true, "E"},
               {"unfinished", "kept", false, "kept"}};
  for (const auto& c : cases) {
    ScriptedTerminal terminal(c.typed);
    TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
    char answer[ANSWER_CAPACITY + 2];
    std::strcpy(answer, c.proposed);
    EXPECT_EQ(frontEnd.AskFolder(question, answer), c.answered) << c.typed;
    EXPECT_STREQ(answer, c.answer);
  }
  // An answer holds at most ANSWER_CAPACITY characters. The rest of the line is dropped and the
  // question still counts as answered.
  const std::string tooLong(400, 'p');
  ScriptedTerminal terminal(tooLong + "\n");
  TerminalFrontEnd frontEnd(terminal.Input(), terminal.Output());
  char answer[PROGRESS_LABEL_SIZE] = "";
  EXPECT_TRUE(frontEnd.AskPassword(PasswordKind::File, question, answer));
  EXPECT_EQ(std::string(answer), tooLong.substr(0, ANSWER_CAPACITY));
  EXPECT_EQ(terminal.Shown(), "\nPassword\nEnter it\nEnter: OK  Ctrl-D: Cancel\nPassword: > ");
}

// A real terminal: passwords are not echoed, the run reads single keys, and
// the terminal is left as it was found.
TEST(TerminalFrontEndTest, OnATerminalPasswordsAreNotEchoedAndTheModeComesBack) {
  // The master side plays the user's keyboard and screen, and the side opened below is the front
  // end's terminal. That side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the
  // test from taking it as its controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(terminal, &before), 0);

  TerminalFrontEnd frontEnd(terminal, terminal);
  char answer[PROGRESS_LABEL_SIZE] = "";
  bool answered = false;
  // AskPassword blocks until a line arrives, so it runs on its own thread while this one types.
  // The results it writes by reference are read only after join.
  std::thread asking([&] {
    const TextQuestion question = {"", "Password?", nullptr, "OK", "Cancel"};
    answered = frontEnd.AskPassword(PasswordKind::File, question, answer);
  });
  // Typed only once the terminal has stopped echoing: typing is echoed as it arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls the mode until ECHO is off or ten seconds have passed. On a timeout the test types
  // anyway, and the search for "hush" below then reports the echo.
  for (struct termios mode = before; (mode.c_lflag & ECHO) != 0 && std::chrono::steady_clock::now() < deadline;
       tcgetattr(terminal, &mode))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(write(master, "hush\n", 5), 5);
  asking.join();
  EXPECT_TRUE(answered);
  EXPECT_STREQ(answer, "hush");
  std::string echoed;
  char buffer[512];
  // Collects the output until the terminal has been silent for 100 milliseconds, since no end of
  // file marks its end while both sides are open.
  for (struct pollfd p = {master, POLLIN, 0}; poll(&p, 1, 100) == 1;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    echoed.append(buffer, got);
  }
  EXPECT_EQ(echoed.find("hush"), std::string::npos) << echoed;

  RecordingEvents events;
  events.frontEnd = &frontEnd;
  // The bytes are queued before the window runs. The 1 and its newline pick Install, and the
  // Escape, which has no newline after it, can reach the pump only if the run reads single keys.
  ASSERT_EQ(write(master, "1\n\x1b", 3), 3);
  frontEnd.RunMainWindow(TEXTS, events);
  EXPECT_EQ(events.log, (std::vector<std::string>{"opened", "install", "cancel"}));

  struct termios after;
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  // The local flags hold both echo and line-wise input, the settings that the password question
  // and the run change.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace vzn
