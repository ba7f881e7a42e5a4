#include "fs/file.h"
#include "fs/path.h"

namespace vzn {

// The attributes of an existing file are cleared first, so that a read-only,
// hidden or system file can be replaced.
FileHandle CreateOutputFile(const char* path) {
  char folder[PATH_BUFFER_SIZE];
  CopyDirectoryPart(path, folder);
  if (!EnsureDirectory(folder)) return INVALID_FILE;
  if (FileExists(path)) ResetAttributes(path);
  return OpenFile(path, "wb");
}

}  // namespace vzn
