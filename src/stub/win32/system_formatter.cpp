// The C run-time's own C99 formatter (with its floating-point conversion) is
// larger than all of the installer's text handling together. The stub
// formats with the system's msvcrt instead: every conversion that the engine
// and the shell use (%s, %c, %d, %u, %ld, %x, widths, precisions, %%) is
// there, and these two keep the C99 contract that the code relies on: the
// output is always terminated and the full length is returned. Only the
// stub links this; the vzn command keeps the complete formatter.
#include <cstdarg>
#include <cstdio>

extern "C" {

int __cdecl __mingw_vsnprintf(char* out, size_t capacity, const char* format, va_list arguments) {
  va_list counted;
  va_copy(counted, arguments);
  const int length = _vscprintf(format, counted);
  va_end(counted);
  if (capacity > 0) {
    _vsnprintf(out, capacity, format, arguments);
    out[capacity - 1] = '\0';
  }
  return length;
}

int __cdecl __mingw_snprintf(char* out, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = __mingw_vsnprintf(out, capacity, format, arguments);
  va_end(arguments);
  return length;
}

}  // extern "C"
