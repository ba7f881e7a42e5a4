#pragma once
// The shell's own messages: none in a silent run.
#include "archive/payload_layout.h"

namespace vzn {

// caption null: the platform's default caption.
void ShowShellMessage(const SfxSettings& settings, const char* text, const char* caption);

}  // namespace vzn
