/*
 * Converts the path to the system's form, then sets mode 0755; either failure gives false.
 */
#include <sys/stat.h>

#include "fs/executable_file.h"
#include "fs/file.h"
#include "sys/native_path.h"

namespace vzn {

bool MarkExecutable(const char* path) {
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && chmod(name, 0755) == 0;
}

}  // namespace vzn
