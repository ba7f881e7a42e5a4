/*
 * Reads one INI value through the Windows profile call; with zero capacity, out is left untouched.
 */
#include <windows.h>

#include "sys/profile.h"

namespace vzn {

size_t ReadProfileString(const char* section, const char* key, char* out, size_t capacity,
                         const char* fileName) {
  if (capacity == 0) return 0;
  return GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(capacity), fileName);
}

}  // namespace vzn
