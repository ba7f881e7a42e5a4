// The console through CONIN$ and CONOUT$, so that prompts reach the person
// even when standard output goes to a pipe.
#include <windows.h>

#include "cli/terminal.h"

namespace vzn::cli {
namespace {

// GetConsoleMode succeeds only on a console handle, so a standard stream redirected to a file or
// pipe gives false.
bool IsConsole(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Owns one console handle, so that each return path closes it; copying is deleted because two
// owners would close the same handle twice.
class ConsoleHandle {
 public:
  ConsoleHandle(const char* name, DWORD access)
      : handle_(CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~ConsoleHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  ConsoleHandle(const ConsoleHandle&) = delete;
  ConsoleHandle& operator=(const ConsoleHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

void WriteText(HANDLE output, const std::string& text) {
  DWORD wrote;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
}

// Drops the newline and a carriage return before it. A bare Enter still sets any, so it returns
// true with an empty line; false means that the input ended or failed before its first byte.
bool ReadLine(HANDLE input, std::string* line) {
  line->clear();
  char c;
  DWORD got;
  bool any = false;
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
    any = true;
    if (c == '\n') break;
    *line += c;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace

bool InputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

int TerminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool ReadTerminalLine(const std::string& prompt, bool echo, std::string* line) {
  ConsoleHandle input("CONIN$", GENERIC_READ | GENERIC_WRITE);
  ConsoleHandle output("CONOUT$", GENERIC_WRITE);
  DWORD mode;
  if (!input.Valid() || !output.Valid() || !GetConsoleMode(input.Get(), &mode)) return false;
  WriteText(output.Get(), prompt);
  if (!echo) SetConsoleMode(input.Get(), mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  const bool read = ReadLine(input.Get(), line);
  if (!echo) {
    // The mode belongs to the console rather than to this handle, so without this the echo would
    // stay off after the handle closes.
    SetConsoleMode(input.Get(), mode);
    WriteText(output.Get(), "\r\n");  // the Enter that was not echoed
  }
  return read;
}

}  // namespace vzn::cli
