/*
 * Shows a message box unless silent is above 0; zero and negative values show it.
 */
#include "shell/shell_message.h"

#include "ui/message_box.h"

namespace vzn {

void ShowShellMessage(const SfxSettings& settings, const char* text, const char* caption) {
  if (settings.silent > 0) return;
  ShowMessageBox(text, caption);
}

}  // namespace vzn
