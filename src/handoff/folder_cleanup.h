#pragma once
// Removing the extraction folder at the end of the run. Failures are not
// reported to the user; they are only noted in the cleanup's status record.
#include <cstdint>
#include "sys/result_code.h"

namespace vzn {

struct CleanupStatus {
  int32_t status;  // 0 at the start of the run, RESULT_ACCESS_DENIED after a failed removal
};

// Removes the files matching pattern and every folder below folder, depth
// first, then folder itself and, when folder ends in a random name of
// fs/temp_name.h, '\' and "Temp", the folder of that name that holds it. Paths of 3 characters or fewer (a drive
// root) are never removed. Read-only files are removed too; links are removed
// as links, never followed. A failure sets cleanup.status; true when it is 0.
bool RemoveFolderTree(const char* folder, const char* pattern, CleanupStatus& cleanup);

}  // namespace vzn
