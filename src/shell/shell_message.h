#pragma once
// The shell's own messages: none in a silent run.

namespace vzn {

// caption null: the platform's default caption.
void ShowShellMessage(const char* text, const char* caption);

}  // namespace vzn
