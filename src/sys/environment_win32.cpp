#include "sys/environment.h"

#include <windows.h>

namespace vzn {

// The ...A functions return the full length when the buffer is too small, and
// GetModuleFileNameA a cut text of exactly the buffer's size.
static bool Fits(DWORD length, size_t capacity) {
  return length > 0 && length < capacity;
}

static DWORD BufferSize(size_t capacity) {
  return capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
}

bool GetModulePath(char* out, size_t capacity) {
  return Fits(GetModuleFileNameA(nullptr, out, BufferSize(capacity)), capacity);
}

// GetTempPathA ends the folder with a backslash itself.
bool GetTempFolder(char* out, size_t capacity) {
  return Fits(GetTempPathA(BufferSize(capacity), out), capacity);
}

bool GetCurrentFolder(char* out, size_t capacity) {
  return Fits(GetCurrentDirectoryA(BufferSize(capacity), out), capacity);
}

bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

uint32_t TickCount() { return GetTickCount(); }

int64_t CurrentTimeSeconds() {
  constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;  // 100 ns units
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
  return (ticks - kUnixEpochAsFileTime) / 10000000;
}

}  // namespace vzn
