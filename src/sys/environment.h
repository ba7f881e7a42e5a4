#pragma once
// What the process learns about its surroundings. Every text result is a path
// in a buffer of `capacity` bytes; false when it does not fit or is unknown.
// Paths come in the engine's '\'-separated form on every system: the POSIX
// build turns the system's '/' into '\' here, and the file layer turns it back,
// so the path helpers work on them unchanged.
#include <cstddef>
#include <cstdint>

namespace vzn {

bool GetModulePath(char* out, size_t capacity);
// The temporary folder, with a trailing backslash (on POSIX TMPDIR when it
// is the absolute path of an existing folder, else /tmp).
bool GetTempFolder(char* out, size_t capacity);
bool GetCurrentFolder(char* out, size_t capacity);
// path in the engine's form; false when the folder cannot be entered.
bool SetCurrentFolder(const char* path);
// Milliseconds since an arbitrary start; wraps around.
uint32_t TickCount();
// Seconds since 1970-01-01 UTC.
int64_t CurrentTimeSeconds();

}  // namespace vzn
