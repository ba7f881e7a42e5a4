#include "shell/message_inserts.h"

#include <cstring>

namespace vzn {

namespace {

// Appends what fits; the output always keeps room for its terminator.
struct Output {
  char* text;
  size_t capacity;
  size_t length;

  void Put(char c) {
    if (length + 1 < capacity) text[length++] = c;
  }
};

// The insert that the '%' at p names, or null; p moves past it.
const char* TakeInsert(const char*& p, const char* const* inserts, int count) {
  const int index = p[1] - '1';
  if (index < 0 || index >= count || index > 8) return nullptr;
  p += 2;
  if (*p == '!') {
    const char* close = std::strchr(p + 1, '!');
    if (close != nullptr) p = close + 1;
  }
  return inserts[index];
}

}  // namespace

void FormatInserts(char* out, size_t capacity, const char* format, const char* const* inserts,
                   int count) {
  if (capacity == 0) return;
  Output output = {out, capacity, 0};
  for (const char* p = format; *p != '\0';) {
    if (p[0] == '%' && p[1] == '%') {
      output.Put('%');
      p += 2;
      continue;
    }
    const char* insert = p[0] == '%' ? TakeInsert(p, inserts, count) : nullptr;
    if (insert == nullptr) {
      output.Put(*p++);
      continue;
    }
    for (; *insert != '\0'; ++insert) output.Put(*insert);
  }
  out[output.length] = '\0';
}

}  // namespace vzn
