#include <windows.h>

#include "shell/program_main.h"
#include "sys/system_library_win32.h"

// Before anything can load a library: a downloaded installer usually sits
// beside files that nobody checked.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vzn::RestrictLibrarySearchToSystemFolder();
  return vzn::ProgramMain(instance);
}
