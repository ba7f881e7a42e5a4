#include <sys/statvfs.h>

#include "fs/file.h"
#include "fs/free_space.h"
#include "sys/native_path.h"

namespace vzn {

// f_bavail leaves out what only the superuser may use.
bool QueryFreeSpace(const char* folder, uint64_t& bytes) {
  char name[PATH_BUFFER_SIZE];
  struct statvfs info;
  if (!ToSystemPath(folder, name, sizeof name) || statvfs(name, &info) != 0) return false;
  bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

}  // namespace vzn
