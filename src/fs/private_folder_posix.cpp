#include <sys/stat.h>
#include <unistd.h>

#include "fs/file.h"
#include "fs/private_folder.h"
#include "sys/native_path.h"

namespace vzn {

// mkdir never follows a link at path and fails on anything already there;
// the check afterwards makes sure that what stands there is the new folder,
// and chmod undoes a umask that took the owner's own rights.
bool MakePrivateDirectory(const char* path) {
  constexpr mode_t kOwnerOnly = S_IRWXU;
  char name[PATH_BUFFER_SIZE];
  struct stat info;
  if (!ToSystemPath(path, name, sizeof name) || mkdir(name, kOwnerOnly) != 0 ||
      lstat(name, &info) != 0)
    return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  return (info.st_mode & 07777) == kOwnerOnly || chmod(name, kOwnerOnly) == 0;
}

}  // namespace vzn
