/*
 * Switches a terminal between line and key input and moves its bytes. Each mode is built from the
 * settings saved at construction, so changes do not pile up. ReadLine may be called in key mode
 * and puts that mode back afterwards. RestoreMode has to come last, or the terminal keeps the key
 * settings.
 */
#include "ui/console/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vzn {

namespace {

constexpr int ESCAPE = 0x1B;
constexpr int ESCAPE_SEQUENCE = -2;

bool InputWaiting(int input) {
  struct pollfd watch = {input, POLLIN, 0};
  return poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0;
}

// The byte is unsigned, so 0xFF comes back as 255 and cannot be taken for the -1 of a failure.
int ReadByte(int input) {
  unsigned char byte;
  return read(input, &byte, 1) == 1 ? byte : -1;
}

}  // namespace

Terminal::Terminal(int input, int output)
    : input_(input), output_(output), isTerminal_(false), inKeyMode_(false), original_() {
  isTerminal_ = isatty(input) == 1 && tcgetattr(input, &original_) == 0;
}

void Terminal::ApplyMode(bool canonical, bool echo) {
  if (!isTerminal_) return;
  struct termios mode = original_;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  if (canonical) mode.c_lflag |= ICANON;
  // A hidden answer still ends its line on the screen.
  mode.c_lflag |= echo ? ECHO : (canonical ? ECHONL : 0);
  // With both at zero a read in key mode returns at once. Some systems keep the end-of-file and
  // end-of-line characters in these slots, so line mode needs the saved values.
  mode.c_cc[VMIN] = canonical ? original_.c_cc[VMIN] : 0;
  mode.c_cc[VTIME] = canonical ? original_.c_cc[VTIME] : 0;
  tcsetattr(input_, TCSANOW, &mode);
}

void Terminal::RestoreMode() {
  inKeyMode_ = false;
  if (isTerminal_) tcsetattr(input_, TCSANOW, &original_);
}

void Terminal::EnterKeyMode() {
  inKeyMode_ = true;
  ApplyMode(false, false);
}

void Terminal::Write(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(output_, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

bool Terminal::ReadLine(char* out, size_t capacity, bool echo) {
  ApplyMode(true, echo);
  size_t length = 0;
  int byte;
  while ((byte = ReadByte(input_)) >= 0 && byte != '\n') {
    // One place stays free for the terminator: with capacity 8, seven characters are kept.
    if (byte != '\r' && length + 1 < capacity) out[length++] = static_cast<char>(byte);
  }
  if (capacity > 0) out[length] = '\0';
  if (inKeyMode_)
    ApplyMode(false, false);
  else if (isTerminal_)
    tcsetattr(input_, TCSANOW, &original_);
  return byte == '\n';
}

int Terminal::PendingKey() {
  if (!InputWaiting(input_)) return -1;
  const int key = ReadByte(input_);
  // A lone Escape has nothing waiting behind it. Otherwise all waiting input is read away,
  // including keys typed right after the sequence.
  if (key != ESCAPE || !InputWaiting(input_) || ReadByte(input_) < 0) return key;
  while (InputWaiting(input_) && ReadByte(input_) >= 0) {
  }
  return ESCAPE_SEQUENCE;
}

}  // namespace vzn
