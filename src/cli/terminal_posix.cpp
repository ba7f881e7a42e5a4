// The controlling terminal through /dev/tty, so that prompts reach the person
// even when standard output goes to a pipe.
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "cli/terminal.h"

namespace vzn::cli {
namespace {

// What a signal during a hidden prompt must put back before the process ends:
// a shell left without echo is unusable. A command that stops on an interrupt
// keeps its own handler, which then runs as well.
int gTerminal = -1;
struct termios gSavedMode;
struct sigaction gSavedInterrupt;
struct sigaction gSavedTermination;

void RestoreAndReraise(int signalNumber) {
  tcsetattr(gTerminal, TCSANOW, &gSavedMode);
  const struct sigaction& saved = signalNumber == SIGINT ? gSavedInterrupt : gSavedTermination;
  if (saved.sa_handler != SIG_DFL && saved.sa_handler != SIG_IGN) {
    saved.sa_handler(signalNumber);
    return;
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void Catch(int signalNumber, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, saved);
}

class HiddenInput {
 public:
  explicit HiddenInput(int terminal) {
    if (tcgetattr(terminal, &gSavedMode) != 0) return;
    gTerminal = terminal;
    Catch(SIGINT, RestoreAndReraise, &gSavedInterrupt);
    Catch(SIGTERM, RestoreAndReraise, &gSavedTermination);
    struct termios quiet = gSavedMode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
  }
  ~HiddenInput() {
    if (gTerminal < 0) return;
    if (active_) tcsetattr(gTerminal, TCSAFLUSH, &gSavedMode);
    sigaction(SIGINT, &gSavedInterrupt, nullptr);
    sigaction(SIGTERM, &gSavedTermination, nullptr);
    gTerminal = -1;
  }
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  bool active_ = false;
};

void WriteAll(int file, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

bool ReadLine(int file, std::string* line) {
  line->clear();
  char c;
  ssize_t got;
  while ((got = read(file, &c, 1)) == 1 && c != '\n') *line += c;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return got == 1 || !line->empty();
}

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int TerminalWidth() {
  struct winsize size;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

bool ReadTerminalLine(const std::string& prompt, bool echo, std::string* line) {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  WriteAll(terminal, prompt);
  bool read;
  if (echo) {
    read = ReadLine(terminal, line);
  } else {
    HiddenInput hidden(terminal);
    read = ReadLine(terminal, line);
    WriteAll(terminal, "\n");  // the Enter that was not echoed
  }
  close(terminal);
  return read;
}

}  // namespace vzn::cli
