/*
 * Converts paths between the engine's '\' form and the system's '/' form, one byte at a time.
 */
#include "sys/native_path.h"

namespace vzn {

static bool IsDriveLetterPath(const char* path) {
  // For an empty path the subtraction wraps to a huge unsigned value, so path[1] is not read.
  const unsigned letter = (static_cast<unsigned char>(path[0]) | 0x20u) - 'a';
  return letter < 26 && path[1] == ':';
}

bool ToSystemPath(const char* path, char* out, size_t capacity) {
  if (IsDriveLetterPath(path)) return false;
  for (size_t i = 0; i < capacity; ++i) {
    out[i] = path[i] == '\\' ? '/' : path[i];
    if (path[i] == '\0') return true;
  }
  if (capacity > 0) out[0] = '\0';
  return false;
}

void FromSystemPath(char* path) {
  for (; *path != '\0'; ++path)
    if (*path == '/') *path = '\\';
}

}  // namespace vzn
