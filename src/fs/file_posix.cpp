// The file layer on POSIX. Engine paths are turned into system paths here;
// sharing modes and the archive attribute have no POSIX meaning.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/file.h"
#include "sys/native_path.h"

namespace vzn {

static_assert(sizeof(off_t) == 8, "file positions are 64-bit");
static_assert(SEEK_FROM_START == SEEK_SET && SEEK_FROM_CURRENT == SEEK_CUR &&
                  SEEK_FROM_END == SEEK_END,
              "origins pass to lseek unchanged");

// Open flags by the mode's first character; -1 for a mode that opens nothing.
static int OpenFlags(char mode) {
  switch (mode) {
    case 'r': return O_RDONLY;
    case 'w': return O_WRONLY | O_CREAT | O_TRUNC;
    case 'b': return O_RDWR | O_CREAT | O_TRUNC;
    case 'v': return O_WRONLY;
    case 'n': return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    default: return -1;
  }
}

static bool StatPath(const char* path, struct stat* info) {
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && stat(name, info) == 0;
}

static int Descriptor(FileHandle file) { return static_cast<int>(file); }

FileHandle OpenFile(const char* path, const char* mode) {
  const int flags = mode != nullptr ? OpenFlags(mode[0]) : -1;
  char name[PATH_BUFFER_SIZE];
  if (flags < 0 || !ToSystemPath(path, name, sizeof name)) return INVALID_FILE;
  // A new file in a shared folder is the owner's alone.
  const int fd = open(name, flags | O_CLOEXEC, (flags & O_EXCL) != 0 ? 0600 : 0666);
  if (fd < 0) return INVALID_FILE;
  // A folder opens for reading on POSIX; as on Windows, it is no file.
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return INVALID_FILE;
  }
  return fd;
}

bool CloseFile(FileHandle file) { return close(Descriptor(file)) == 0; }

FileHandle DuplicateFile(FileHandle file) {
  const int fd = fcntl(Descriptor(file), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? INVALID_FILE : fd;
}

// Moves all count bytes unless the file ends first; the system may move less
// per call (signals, pipes, its own limit per call).
static int64_t Transfer(FileHandle file, void* buffer, uint32_t count, bool writing) {
  constexpr uint32_t kMaxPiece = 1u << 30;
  auto* bytes = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const size_t piece = count - done < kMaxPiece ? count - done : kMaxPiece;
    const ssize_t moved = writing ? write(Descriptor(file), bytes + done, piece)
                                  : read(Descriptor(file), bytes + done, piece);
    if (moved > 0) {
      done += static_cast<uint32_t>(moved);
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0 && !writing) break;  // the end of the file
    return -1;  // an error, or a write that moved nothing and would loop for ever
  }
  return done;
}

int64_t ReadBytes(FileHandle file, void* buffer, uint32_t count) {
  return Transfer(file, buffer, count, false);
}

int64_t WriteBytes(FileHandle file, const void* buffer, uint32_t count) {
  return Transfer(file, const_cast<void*>(buffer), count, true);
}

int64_t SeekTo(FileHandle file, int64_t position, SeekOrigin origin) {
  const off_t result = lseek(Descriptor(file), position, origin);
  return result < 0 ? -1 : result;
}

int64_t TellPosition(FileHandle file) { return SeekTo(file, 0, SEEK_FROM_CURRENT); }

int64_t GetFileLength(FileHandle file) {
  struct stat info;
  return fstat(Descriptor(file), &info) == 0 ? info.st_size : -1;
}

int DeletePath(const char* path) {
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && unlink(name) == 0;
}

bool ReplaceFileWith(const char* to, const char* from) {
  char target[PATH_BUFFER_SIZE];
  char source[PATH_BUFFER_SIZE];
  return ToSystemPath(to, target, sizeof target) && ToSystemPath(from, source, sizeof source) &&
         rename(source, target) == 0;
}

// Read-only maps to the write bits; hidden, system and archive have no POSIX
// meaning. Clearing read-only gives the owner write access back.
uint32_t SetPathAttributes(const char* path, uint32_t attributes) {
  char name[PATH_BUFFER_SIZE];
  struct stat info;
  if (!ToSystemPath(path, name, sizeof name)) return ENOENT;
  if (stat(name, &info) != 0) return static_cast<uint32_t>(errno);
  mode_t mode = info.st_mode & 07777;
  if (attributes & ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(name, mode) == 0 ? 0 : static_cast<uint32_t>(errno);
}

uint32_t ResetAttributes(const char* path) { return SetPathAttributes(path, ATTRIBUTE_ARCHIVE); }

bool MakeDirectory(const char* path) {
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && mkdir(name, 0777) == 0;
}

bool IsDirectory(const char* path) {
  struct stat info;
  return StatPath(path, &info) && S_ISDIR(info.st_mode);
}

// The name is taken literally: no wildcards on POSIX.
bool FileExists(const char* path) {
  struct stat info;
  return StatPath(path, &info) && !S_ISDIR(info.st_mode);
}

// A folder's own write bit does not keep it from being removed on POSIX.
bool RemoveEmptyDirectory(const char* path) {
  if (!IsDirectory(path)) return true;
  char name[PATH_BUFFER_SIZE];
  return ToSystemPath(path, name, sizeof name) && rmdir(name) == 0;
}

}  // namespace vzn
