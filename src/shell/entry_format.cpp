/*
 * Writes text from a format only after checking its conversions, one by one and in order, against
 * the kinds of the arguments passed; on a mismatch the format itself is copied through "%s" and
 * the arguments stay unread.
 */
#include "shell/entry_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vzn {

namespace {

bool AcceptsKind(char conversion, char kind) {
  if (kind == 's') return conversion == 's';
  return kind == 'u' && (conversion == 'u' || conversion == 'd' || conversion == 'i');
}

// Flags, width and precision take no argument; '*' and length modifiers
// would, so they end the conversion and fail the match.
const char* SkipFlagsWidthPrecision(const char* p) {
  while (*p != '\0' && std::strchr("-+ #0123456789.", *p) != nullptr) ++p;
  return p;
}

}  // namespace

bool ConversionsMatch(const char* format, const char* kinds) {
  for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
    if (p[1] == '%') {
      p += 2;
      continue;
    }
    p = SkipFlagsWidthPrecision(p + 1);
    // A '%' at the very end leaves p on the terminator, which no kind accepts, so the ++p below
    // cannot step past it. For kinds "us", "%03u %s" matches and "%s %u" fails here.
    if (*kinds == '\0' || !AcceptsKind(*p, *kinds)) return false;
    ++kinds;
    ++p;
  }
  return *kinds == '\0';
}

void FormatEntry(char* out, size_t capacity, const char* format, const char* kinds, ...) {
  if (capacity == 0) return;
  if (!ConversionsMatch(format, kinds)) {
    std::snprintf(out, capacity, "%s", format);
    return;
  }
  va_list arguments;
  va_start(arguments, kinds);
  std::vsnprintf(out, capacity, format, arguments);
  va_end(arguments);
  out[capacity - 1] = '\0';
}

}  // namespace vzn
