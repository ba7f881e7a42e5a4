#include <windows.h>

#include "ui/message_box.h"

namespace vzn {

// Every message of the shell reports a failure, hence the error icon.
void ShowSystemMessageBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace vzn
