// Stored names come from the file: whatever they hold, the result stays a
// relative path inside the folder that it is extracted to.
#include "archive/entry_name.h"

#include <cstring>

#include "fs/file.h"
#include "fs/path.h"
#include "sys/codepage.h"
#include "sys/text.h"

namespace vzn {

// Windows trims trailing dots and spaces from a component, so "..." or ".. "
// can act as "..": such components are dropped with "." and "..".
static bool IsDotsAndSpaces(const char* begin, const char* end) {
  for (const char* p = begin; p < end; ++p)
    if (*p != '.' && *p != ' ') return false;
  return true;
}

// Any single character followed by ':' is taken as a drive ("C:x" is
// drive-relative); Windows reads "\\?\C:" and "\\.\C:" inside a path as one
// too, so designators are removed wherever a component begins with one.
static const char* SkipDriveDesignators(const char* begin, const char* end) {
  while (begin < end) {
    const char* next = NextChar(begin);
    if (next >= end || *next != ':') break;
    begin = next + 1;
  }
  return begin;
}

static bool StartsWithRoot(const char* text) {
  return (text[0] == '\\' && text[1] == '\\') || (text[0] != '\0' && text[1] == ':' && text[2] == '\\');
}

// Copies the components worth keeping, joined by single backslashes. The
// result is never longer than the text.
static size_t KeepComponents(const char* text, char* out) {
  size_t length = 0;
  const char* p = text;
  while (*p != '\0') {
    const char* begin = p;
    while (*p != '\0' && *p != '\\') p = NextChar(p);
    const char* end = p;
    if (*p == '\\') ++p;
    begin = SkipDriveDesignators(begin, end);
    if (begin == end || IsDotsAndSpaces(begin, end)) continue;
    if (length != 0) out[length++] = '\\';
    std::memcpy(out + length, begin, static_cast<size_t>(end - begin));
    length += static_cast<size_t>(end - begin);
  }
  out[length] = '\0';
  return length;
}

void NormaliseEntryName(const uint8_t* stored, uint32_t length, bool oemName, bool directory, char* name) {
  const uint32_t taken = length < ENTRY_NAME_MAX_STORED ? length : ENTRY_NAME_MAX_STORED;
  char raw[PATH_BUFFER_SIZE] = {};
  std::memcpy(raw, stored, taken);
  char* text = raw;
  char converted[PATH_BUFFER_SIZE];
  if (oemName) {
    // A directory keeps room for its closing backslash.
    OemToAnsi(raw, std::strlen(raw), converted, directory ? PATH_CAPACITY : PATH_BUFFER_SIZE);
    text = converted;
  }
  // '/' is never the trail byte of a double-byte character.
  for (char* p = text; *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
  const char* relative = StartsWithRoot(text) ? StripRoot(text) : text;
  const size_t kept = KeepComponents(relative, name);
  if (directory && kept != 0) {
    name[kept] = '\\';
    name[kept + 1] = '\0';
  }
}

}  // namespace vzn
