#include <cstdio>

#include "ui/message_box.h"

namespace vzn {

// The terminal has no box: one message on standard error.
void ShowSystemMessageBox(const char* text, const char* caption) {
  if (caption != nullptr) {
    std::fputs(caption, stderr);
    std::fputs(": ", stderr);
  }
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
}

}  // namespace vzn
