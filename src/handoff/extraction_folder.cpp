#include "handoff/extraction_folder.h"

#include <cstdio>
#include <cstring>

#include "fs/file.h"
#include "fs/path.h"
#include "fs/private_folder.h"
#include "handoff/path_join.h"
#include "sys/environment.h"
#include "sys/pause.h"
#include "sys/randomness.h"

namespace vzn {

// The same number comes back until the second changes; no need to spin.
constexpr uint32_t kRetryPause = 50;

bool MakeTempFolderName(const char* base, char* out) {
  for (;;) {
    // Seeded with the second: a taken name is retried until the clock moves on.
    SeedPseudoRandom(static_cast<uint32_t>(CurrentTimeSeconds()));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", NextPseudoRandom());
    digits[8] = '\0';
    std::strcat(digits, "\\Temp");
    if (!JoinPath(base, digits, out, PATH_BUFFER_SIZE)) return false;
    if (!IsDirectory(out)) return true;
    PauseMilliseconds(kRetryPause);
  }
}

bool CreateExtractionFolder(const char* folder) {
  char numbered[PATH_BUFFER_SIZE];
  if (std::strlen(folder) >= sizeof numbered) return false;
  std::strcpy(numbered, folder);
  if (!CutLastComponent(numbered) || !MakePrivateDirectory(numbered)) return false;
  if (MakePrivateDirectory(folder)) return true;
  RemoveEmptyDirectory(numbered);
  return false;
}

}  // namespace vzn
