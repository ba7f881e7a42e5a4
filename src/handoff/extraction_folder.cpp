#include "handoff/extraction_folder.h"

#include "fs/file.h"
#include "fs/private_folder.h"
#include "fs/temp_name.h"
#include "handoff/path_join.h"

namespace vzn {

// "Temp" is made inside a folder that is ours and closed to everyone else, so
// no one can get in between.
bool CreateExtractionFolder(const char* base, char* folder, RandomSource source) {
  char named[PATH_BUFFER_SIZE];
  if (!CreateTempFolder(base, named, source)) return false;
  if (JoinPath(named, "Temp", folder, PATH_BUFFER_SIZE) && MakePrivateDirectory(folder)) return true;
  RemoveEmptyDirectory(named);
  return false;
}

}  // namespace vzn
