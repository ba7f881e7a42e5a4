#include <windows.h>

#include "fs/free_space.h"

namespace vzn {

// The bytes available to the caller, within a quota if one applies.
bool QueryFreeSpace(const char* folder, uint64_t& bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

}  // namespace vzn
