// The stub's own process start instead of the C run-time's. That start-up
// brings argument parsing, the environment copy, pseudo-relocations, TLS
// callbacks, error handlers and unwind tables, none of which the installer
// uses: it reads no command line, has no thread-local data, no floating
// point and no exceptions, and imports only with dllimport (the link
// refuses auto-imports). What it does use is kept here: static
// constructors before the program, the functions registered for exit (the
// destructors of static objects) after it, and the exit code.
#include <windows.h>

#include "stub/win32/installer_main.h"

// Bounded by the linker: -1, the constructors, 0.
extern "C" void (*__CTOR_LIST__[])();

namespace {

// The stub has one or two static objects with destructors; a registration
// beyond this is refused, as atexit may.
constexpr int kExitFunctionCapacity = 16;
void (*exitFunctions[kExitFunctionCapacity])();
int exitFunctionCount = 0;

// In reverse order of the list, as the compiler's own start-up runs them.
void RunStaticConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  for (int index = count; index >= 1; --index) __CTOR_LIST__[index]();
}

void RunExitFunctions() {
  while (exitFunctionCount > 0) exitFunctions[--exitFunctionCount]();
}

}  // namespace

extern "C" {

int __cdecl atexit(void (*function)()) {
  if (exitFunctionCount == kExitFunctionCapacity) return -1;
  exitFunctions[exitFunctionCount++] = function;
  return 0;
}

// Windows enters 32-bit programs with a stack aligned to 4 bytes only; the
// compiler's code assumes 16 (SSE spills).
__attribute__((force_align_arg_pointer, noreturn)) void WinMainCRTStartup() {
  RunStaticConstructors();
  const int exitCode = vzn::InstallerMain(GetModuleHandleA(nullptr));
  RunExitFunctions();
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // extern "C"
