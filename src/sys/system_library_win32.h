#pragma once
// Windows only. Libraries that the program loads at run time come from the
// system folder alone: a file of the same name planted beside a downloaded
// installer (the current folder, the program's folder) must never run in it.
#include <windows.h>

namespace vzn {

// Keeps every later library load of the process (the system's own delay
// loads included) out of the program's folder and the current folder, and
// loads the libraries that the window machinery would otherwise look for by
// name later from the system folder now. The stub calls it first thing at
// start-up.
void RestrictLibrarySearchToSystemFolder();

// Loads name (a bare file name such as "psapi.dll") from the system folder
// only; null when it is not there.
HMODULE LoadSystemLibrary(const char* name);

// A function of a loaded library, or null. The detour through a plain
// function pointer type keeps the compiler from warning about the cast.
template <typename Function>
Function LookUpFunction(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace vzn
