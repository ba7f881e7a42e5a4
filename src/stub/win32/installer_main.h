#pragma once
// The Windows installer's main routine, called by the stub's process start.
#include <windows.h>

namespace vzn {

// Returns the process's exit code.
int InstallerMain(HINSTANCE instance);

}  // namespace vzn
