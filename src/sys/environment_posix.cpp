// Paths handed to the engine are in its '\' form (see environment.h).
#include "sys/environment.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/native_path.h"

namespace vzn {

bool GetModulePath(char* out, size_t capacity) {
  if (capacity == 0) return false;
  const ssize_t length = readlink("/proc/self/exe", out, capacity);
  if (length <= 0 || static_cast<size_t>(length) >= capacity) return false;
  out[length] = '\0';
  FromSystemPath(out);
  return true;
}

namespace {

// TMPDIR counts only as an absolute path of an existing folder: the run
// changes its current folder, after which a relative path names another
// place, and a TMPDIR left over from another session must not stop a run.
const char* TempFolderOfSystem() {
  const char* folder = std::getenv("TMPDIR");
  struct stat info;
  if (folder == nullptr || folder[0] != '/' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return "/tmp";
  return folder;
}

}  // namespace

bool GetTempFolder(char* out, size_t capacity) {
  const char* folder = TempFolderOfSystem();
  size_t length = std::strlen(folder);
  const bool addSlash = folder[length - 1] != '/';
  if (length + (addSlash ? 1 : 0) >= capacity) return false;
  std::memcpy(out, folder, length);
  if (addSlash) out[length++] = '/';
  out[length] = '\0';
  FromSystemPath(out);
  return true;
}

bool GetCurrentFolder(char* out, size_t capacity) {
  if (capacity == 0 || getcwd(out, capacity) == nullptr) return false;
  FromSystemPath(out);
  return true;
}

bool SetCurrentFolder(const char* path) {
  char folder[PATH_MAX];
  return ToSystemPath(path, folder, sizeof folder) && chdir(folder) == 0;
}

uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

int64_t CurrentTimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

}  // namespace vzn
