#include <windows.h>

#include "shell/program_main.h"
#include "shell/run_driver.h"
#include "sys/system_library_win32.h"

// Before anything can load a library: a downloaded installer usually sits
// beside files that nobody checked.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vzn::RestrictLibrarySearchToSystemFolder();
  vzn::signatureRequired = VZN_STUB_REQUIRES_SIGNATURE != 0;
  return vzn::ProgramMain(instance);
}
