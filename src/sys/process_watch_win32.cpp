// The version query picks the variant; every facility that a variant needs
// is looked up at run time, so the program starts on every generation.
#include "sys/process_watch_win32.h"

#include <windows.h>

#include <cstring>

#include "sys/text.h"

namespace vzn {

ProcessWatchVariant VariantForVersion(unsigned long platformId, unsigned long majorVersion) {
  if (platformId != VER_PLATFORM_WIN32_NT) return WATCH_SNAPSHOT_PLAIN;
  return majorVersion < 5 ? WATCH_TASKS_AND_PERFORMANCE : WATCH_SNAPSHOT_MODULE_PATHS;
}

// Steps by characters: in a double-byte code page a trail byte may look like a backslash.
const char* FileNamePartOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; p = NextChar(p))
    if (*p == '\\') name = p + 1;
  return name;
}

// False when the path is empty (a process that cannot be asked has an empty
// module path) or does not fit (a cut path could match another program).
static bool PrepareAwaited(const char* path, ProcessWatchVariant variant, AwaitedProcess& awaited) {
  const size_t length = std::strlen(path);
  if (length == 0 || length >= sizeof awaited.full) return false;
  std::memcpy(awaited.full, path, length + 1);
  UpperCaseText(awaited.full);
  const char* name =
      variant == WATCH_TASKS_AND_PERFORMANCE ? FileNamePartOf(awaited.full) : awaited.full;
  std::memmove(awaited.name, name, std::strlen(name) + 1);
  return true;
}

bool IsProcessRunningVariant(const char* path, ProcessWatchVariant variant) {
  AwaitedProcess awaited;
  if (!PrepareAwaited(path, variant, awaited)) return false;
  bool found = false;
  const bool asked = variant == WATCH_TASKS_AND_PERFORMANCE
                         ? SearchTasksAndPerformanceData(awaited, found)
                         : SearchProcessSnapshot(awaited, variant, found);
  return asked && found;
}

bool IsProcessRunning(const char* path) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  return IsProcessRunningVariant(path,
                                 VariantForVersion(version.dwPlatformId, version.dwMajorVersion));
}

}  // namespace vzn
