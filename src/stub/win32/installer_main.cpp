#include "stub/win32/installer_main.h"

#include "shell/program_main.h"
#include "sys/system_library_win32.h"

namespace vzn {

// Before anything can load a library: a downloaded installer usually sits
// beside files that nobody checked.
int InstallerMain(HINSTANCE instance) {
  RestrictLibrarySearchToSystemFolder();
  const ProgramStart start = {VZN_STUB_REQUIRES_SIGNATURE != 0, nullptr};
  return ProgramMain(instance, start);
}

}  // namespace vzn
