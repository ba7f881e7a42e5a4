// File details on POSIX, in the shape that Windows' find functions give.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "fs/file_info.h"
#include "fs/path.h"
#include "sys/native_path.h"

namespace vzn {

// Hidden, system and archive have no POSIX meaning; a file that the owner may
// write counts as one to be archived, as new files on Windows do.
static uint32_t AttributesOf(mode_t mode) {
  const uint32_t readOnly = (mode & S_IWUSR) == 0 ? ATTRIBUTE_READONLY : 0;
  if (S_ISDIR(mode)) return ATTRIBUTE_DIRECTORY | readOnly;
  return readOnly != 0 ? readOnly : ATTRIBUTE_ARCHIVE;
}

static FileTime StampOf(const struct timespec& time) {
  FileTime stamp = 0;  // a time before 1601 stays 0
  UnixTimeToFileTime(time.tv_sec, static_cast<uint32_t>(time.tv_nsec), stamp);
  return stamp;
}

using StatFunction = int (*)(const char*, struct stat*);

// Takes the name literally: no wildcards on POSIX. A path that ends in '\'
// names no file and finds nothing, as on Windows.
static bool FindWith(StatFunction examine, const char* path, FindData& out) {
  const char* fileName = FileNamePart(path);
  char name[PATH_BUFFER_SIZE];
  struct stat info;
  if (*fileName == '\0' || !ToSystemPath(path, name, sizeof name) || examine(name, &info) != 0)
    return false;
  out = FindData{};
  out.attributes = AttributesOf(info.st_mode);
  // POSIX keeps no creation time; the time of the last change stands in.
  out.creationTime = StampOf(info.st_ctim);
  out.lastAccessTime = StampOf(info.st_atim);
  out.lastWriteTime = StampOf(info.st_mtim);
  const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  out.sizeHigh = static_cast<uint32_t>(size >> 32);
  out.sizeLow = static_cast<uint32_t>(size);
  std::strncpy(out.fileName, fileName, sizeof out.fileName - 1);
  return true;
}

bool GetFindData(const char* path, FindData& out) { return FindWith(stat, path, out); }

bool GetFindDataOfItself(const char* path, FindData& out) { return FindWith(lstat, path, out); }

static struct timespec SystemStamp(const FileTime* time) {
  struct timespec stamp = {0, UTIME_OMIT};
  if (time != nullptr) {
    int64_t seconds;
    uint32_t nanoseconds;
    FileTimeToUnixTime(*time, seconds, nanoseconds);
    stamp.tv_sec = seconds;
    stamp.tv_nsec = nanoseconds;
  }
  return stamp;
}

// POSIX keeps no creation time, so that one is left out.
uint32_t SetFileTimes(FileHandle file, const FileTime* /*creation*/, const FileTime* lastAccess,
                      const FileTime* lastWrite) {
  const struct timespec stamps[2] = {SystemStamp(lastAccess), SystemStamp(lastWrite)};
  return futimens(static_cast<int>(file), stamps) == 0 ? 0 : static_cast<uint32_t>(errno);
}

}  // namespace vzn
