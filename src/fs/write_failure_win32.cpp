/*
 * Tests the calling thread's last error, which a later system call may overwrite.
 */
#include <windows.h>

#include "fs/write_failure.h"

namespace vzn {

bool LastWriteFoundDiskFull() {
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

}  // namespace vzn
