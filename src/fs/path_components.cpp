/*
 * Splits a path into components and joins them again; the caller's cursor carries the position
 * between calls.
 */
#include "fs/path_components.h"

#include <cstdio>
#include <cstring>

#include "fs/file.h"

namespace vzn {

bool NextComponent(const char*& cursor, char* out) {
  while (*cursor == '\\') ++cursor;
  size_t length = 0;
  while (cursor[length] != '\0' && cursor[length] != '\\') ++length;
  // A component longer than PATH_CAPACITY also returns false, with cursor left at its start.
  if (length == 0 || length > static_cast<size_t>(PATH_CAPACITY)) return false;
  std::memcpy(out, cursor, length);
  out[length] = '\0';
  cursor += length;
  return true;
}

bool IsPlainComponent(const char* component) {
  return std::strcmp(component, ".") != 0 && std::strcmp(component, "..") != 0;
}

bool AppendComponent(char* path, const char* component) {
  const size_t length = std::strlen(path);
  const int written = std::snprintf(path + length, PATH_BUFFER_SIZE - length, "%s%s",
                                    length > 0 ? "\\" : "", component);
  // snprintf returns the length it needed, so a value reaching the room left means path now holds
  // a cut text.
  return written > 0 && static_cast<size_t>(written) < PATH_BUFFER_SIZE - length;
}

}  // namespace vzn
