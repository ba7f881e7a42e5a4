#pragma once
// FileTime values in the platform's FILETIME shape and back.
#include <windows.h>

#include "sys/file_time.h"

namespace vzn {

inline FILETIME ToFiletime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

inline FileTime FromFiletime(const FILETIME& time) {
  return static_cast<FileTime>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace vzn
