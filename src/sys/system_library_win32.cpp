// The safe search order is asked for by run-time look-ups: the functions and
// the flag came with later updates of Windows, and the program still has to
// start on the oldest systems it supports.
#include "sys/system_library_win32.h"

#include <cstring>

namespace vzn {

// LOAD_LIBRARY_SEARCH_SYSTEM32; older headers do not know it.
constexpr DWORD kSearchSystemFolder = 0x00000800;

static HMODULE Kernel() { return GetModuleHandleA("kernel32.dll"); }

// The flag is understood exactly where AddDllDirectory exists.
static bool SystemFolderFlagKnown() {
  return GetProcAddress(Kernel(), "AddDllDirectory") != nullptr;
}

// Libraries that the window machinery (themes, composition, the common
// controls) loads by bare name later on, some through delay-load helpers
// that do not honour the restricted search everywhere. Once loaded from the
// system folder, a later load by name finds the loaded copy.
constexpr const char* LATE_LOADED_LIBRARIES[] = {"uxtheme.dll", "dwmapi.dll", "msimg32.dll", "version.dll",
                                                 "cryptbase.dll", "userenv.dll", "propsys.dll"};

static void RestrictSearch() {
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  using SetDirectory = BOOL(WINAPI*)(LPCSTR);
  const auto setDefault =
      LookUpFunction<SetDefaultDirectories>(Kernel(), "SetDefaultDllDirectories");
  if (setDefault != nullptr && setDefault(kSearchSystemFolder)) return;
  // Without it, an empty directory at least takes the current folder out of
  // the search.
  const auto setDirectory = LookUpFunction<SetDirectory>(Kernel(), "SetDllDirectoryA");
  if (setDirectory != nullptr) setDirectory("");
}

void RestrictLibrarySearchToSystemFolder() {
  RestrictSearch();
  for (const char* name : LATE_LOADED_LIBRARIES) LoadSystemLibrary(name);  // kept for the process
}

HMODULE LoadSystemLibrary(const char* name) {
  if (SystemFolderFlagKnown()) return LoadLibraryExA(name, nullptr, kSearchSystemFolder);
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  const size_t nameLength = std::strlen(name);
  if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
  path[length] = '\\';
  std::memcpy(path + length + 1, name, nameLength + 1);
  return LoadLibraryA(path);
}

}  // namespace vzn
