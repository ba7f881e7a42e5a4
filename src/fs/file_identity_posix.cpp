/*
 * Resolves both paths with stat, which follows links, and compares device and inode together,
 * because an inode number is unique only within one device.
 */
#include <sys/stat.h>

#include "fs/file.h"
#include "fs/file_identity.h"
#include "sys/native_path.h"

namespace vzn {

static bool Identify(const char* path, struct stat* info) {
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && stat(name, info) == 0;
}

bool SameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  return Identify(a, &first) && Identify(b, &second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace vzn
