#include <windows.h>

#include "shell/program_main.h"
#include "sys/system_library_win32.h"

// Before anything can load a library: a downloaded installer usually sits
// beside files that nobody checked.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vzn::RestrictLibrarySearchToSystemFolder();
  const vzn::ProgramStart start = {VZN_STUB_REQUIRES_SIGNATURE != 0, nullptr};
  return vzn::ProgramMain(instance, start);
}
