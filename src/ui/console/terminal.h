#pragma once
// The terminal that the installer talks to: its controlling terminal, or any
// pair of descriptors (the tests use pipes, where the modes have no effect).
#include <termios.h>

#include <cstddef>

namespace vzn {

class Terminal {
 public:
  Terminal(int input, int output);

  // The terminal as it was found.
  void RestoreMode();
  // Single keys without echo, read only when they are there (PendingKey).
  void EnterKeyMode();

  void Write(const char* text);
  // A line without its end; the rest of a longer line is dropped. With echo
  // off the typed text stays invisible. False at the end of the input, on an
  // error, or when a signal interrupted the wait.
  bool ReadLine(char* out, size_t capacity, bool echo);
  // The byte waiting in key mode, or -1. An escape sequence (a function or
  // arrow key) comes as one -2, so that a lone Escape can be told apart.
  int PendingKey();

 private:
  void ApplyMode(bool canonical, bool echo);

  int input_;
  int output_;
  bool isTerminal_;
  bool inKeyMode_;
  struct termios original_;
};

}  // namespace vzn
