#include "shell/shell_message.h"

#include "shell/sfx_settings.h"
#include "ui/message_box.h"

namespace vzn {

void ShowShellMessage(const char* text, const char* caption) {
  if (sfxSettings.silent > 0) return;
  ShowMessageBox(text, caption);
}

}  // namespace vzn
