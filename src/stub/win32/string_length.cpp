// The engine bounds every text it measures with strnlen. The library's
// version comes with an unwind table that the stub never uses, and the
// msvcrt of older Windows has none of its own; this one counts the same.
#include <cstddef>

extern "C" size_t __cdecl strnlen(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}
