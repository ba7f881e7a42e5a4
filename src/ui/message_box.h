#pragma once
// The one message box of the shell: no owner window, an OK button.

namespace vzn {

// caption null: the platform's default caption.
void ShowMessageBox(const char* text, const char* caption);

// The platform's own box, where ShowMessageBox goes unless a sink is set.
void ShowSystemMessageBox(const char* text, const char* caption);

// Tests observe messages through a sink instead of a box that would wait for
// a user; null restores the platform's box.
using MessageSink = void (*)(const char* text, const char* caption);
void SetMessageSinkForTesting(MessageSink sink);

}  // namespace vzn
