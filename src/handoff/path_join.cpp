/*
 * Builds the path with one bounded snprintf, then judges by the length it reports whether the path
 * was cut.
 */
#include "handoff/path_join.h"

#include <cstdio>
#include <cstring>

namespace vzn {

bool JoinPath(const char* folder, const char* name, char* out, size_t capacity) {
  const size_t folderLength = std::strlen(folder);
  const char* separator = folderLength > 0 && folder[folderLength - 1] != '\\' ? "\\" : "";
  const int length = std::snprintf(out, capacity, "%s%s%s", folder, separator, name);
  // That length leaves out the terminator: 10 characters need a capacity of 11.
  if (length >= 0 && static_cast<size_t>(length) < capacity) return true;
  if (capacity > 0) out[0] = '\0';
  return false;
}

}  // namespace vzn
