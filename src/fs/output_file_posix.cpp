// Output files on POSIX: every folder below the destination is entered with
// openat and O_NOFOLLOW | O_DIRECTORY, made with mkdirat, and the file is
// created and renamed inside the open folder, so a link swapped in anywhere
// below the destination is refused rather than followed. Where the kernel can
// refuse every link of a path in one call (Linux's openat2), a folder that
// exists already is opened in that one call instead of one per component.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include "fs/output_file.h"
#include "fs/path.h"
#include "fs/path_components.h"
#include "fs/temp_name.h"
#include "sys/native_path.h"

namespace vzn {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr char kPartSuffix[] = ".partial";

// The destination itself is the caller's choice, links and all.
int OpenBase(const char* base) {
  if (base[0] == '\0') return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  char name[PATH_BUFFER_SIZE];
  if (!EnsureDirectory(base) || !ToSystemPath(base, name, sizeof name)) return -1;
  return open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder component inside folder, made when missing; -1 when a link, a
// file or anything else but a folder stands there.
int EnterFolder(int folder, const char* component) {
  if (!IsPlainComponent(component)) return -1;
  const int next = openat(folder, component, kFolderFlags);
  if (next >= 0 || errno != ENOENT) return next;
  if (mkdirat(folder, component, 0777) != 0 && errno != EEXIST) return -1;
  return openat(folder, component, kFolderFlags);
}

// The system path of the folder that holds below's last component (which goes
// to last), into path (PATH_BUFFER_SIZE bytes). False for what only the walk
// may judge: a component that is "." or ".." or holds '/', or no room.
bool ParentSystemPath(const char* base, const char* below, char* path, char* last) {
  const char* cursor = below;
  if (!NextComponent(cursor, last) || !ToSystemPath(base, path, PATH_BUFFER_SIZE)) return false;
  size_t length = std::strlen(path);
  char following[PATH_BUFFER_SIZE];
  while (NextComponent(cursor, following)) {
    const size_t size = std::strlen(last);
    const bool slash = length > 0 && path[length - 1] != '/';
    if (!IsPlainComponent(last) || std::strchr(last, '/') != nullptr ||
        length + slash + size >= static_cast<size_t>(PATH_BUFFER_SIZE))
      return false;
    if (slash) path[length++] = '/';
    std::memcpy(path + length, last, size + 1);
    length += size;
    std::memcpy(last, following, std::strlen(following) + 1);
  }
  if (length == 0) std::memcpy(path, ".", 2);
  return IsPlainComponent(last) && std::strchr(last, '/') == nullptr;
}

// The existing folder that holds below's last component, in one call that
// fails at any link on the way, the destination's own included; -1 for
// anything else (a missing folder, a link, an older kernel), which the walk
// then decides, so success finds what the walk would.
int OpenExistingParent(const char* base, const char* below, char* last) {
#if defined(__linux__) && defined(SYS_openat2)
  char path[PATH_BUFFER_SIZE];
  if (!ParentSystemPath(base, below, path, last)) return -1;
  open_how how = {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
#else
  (void)base;
  (void)below;
  (void)last;
  return -1;
#endif
}

// Opens every folder of below but its last component, which goes to last.
int OpenParentOf(const char* base, const char* below, char* last) {
  const int existing = OpenExistingParent(base, below, last);
  if (existing >= 0) return existing;
  const char* cursor = below;
  if (!NextComponent(cursor, last)) return -1;
  int folder = OpenBase(base);
  char following[PATH_BUFFER_SIZE];
  while (folder >= 0 && NextComponent(cursor, following)) {
    const int next = EnterFolder(folder, last);
    close(folder);
    folder = next;
    std::memcpy(last, following, std::strlen(following) + 1);
  }
  if (folder >= 0 && !IsPlainComponent(last)) {
    close(folder);
    return -1;
  }
  return folder;
}

// Hidden, system and archive have no POSIX meaning; read-only takes the
// write bits away, and its absence gives the owner write access.
void SetAttributesOf(int file, uint32_t attributes) {
  struct stat info;
  if (fstat(file, &info) != 0) return;
  const mode_t current = info.st_mode & 07777;
  mode_t mode = current;
  if (attributes & ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  if (mode != current) fchmod(file, mode);
}

// The system's randomness for the names of files in progress, drawn a pool
// at a time rather than a call per file: the names only need to be
// unforeseeable to others, and the pool never leaves the thread.
bool PooledRandomBytes(void* out, size_t count) {
  constexpr size_t kPoolSize = 256;
  thread_local unsigned char pool[kPoolSize];
  thread_local size_t left = 0;
  if (count > kPoolSize) return SystemRandomBytes(out, count);
  if (left < count) {
    if (!SystemRandomBytes(pool, kPoolSize)) return false;
    left = kPoolSize;
  }
  std::memcpy(out, pool + kPoolSize - left, count);
  left -= count;
  return true;
}

// The folder path is kept for the messages of the callers only.
void NoteFolderPath(const char* base, const char* below, OutputFile& output) {
  std::snprintf(output.folderPath, sizeof output.folderPath, "%s%s%s", base,
                base[0] != '\0' ? "\\" : "", below);
  CutLastComponent(output.folderPath);
}

}  // namespace

bool BeginOutputFile(const char* base, const char* below, OutputFile& output) {
  output.file = output.folder = INVALID_FILE;
  const int folder = OpenParentOf(base, below, output.name);
  if (folder < 0) return false;
  NoteFolderPath(base, below, output);
  // The same mode as any new file: the umask decides who else may read it.
  for (int attempt = 0; attempt < RANDOM_NAME_ATTEMPTS; ++attempt) {
    if (!MakeRandomName("", kPartSuffix, PooledRandomBytes, output.temporaryName)) break;
    const int file = openat(folder, output.temporaryName,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
      output.file = file;
      output.folder = folder;
      return true;
    }
    if (errno != EEXIST) break;
  }
  close(folder);
  return false;
}

bool CommitOutputFile(OutputFile& output, bool setAttributes, uint32_t attributes) {
  if (output.file == INVALID_FILE) return false;
  const int folder = static_cast<int>(output.folder);
  if (setAttributes) SetAttributesOf(static_cast<int>(output.file), attributes);
  bool placed = close(static_cast<int>(output.file)) == 0 &&
                renameat(folder, output.temporaryName, folder, output.name) == 0;
  if (!placed) unlinkat(folder, output.temporaryName, 0);
  close(folder);
  output.file = output.folder = INVALID_FILE;
  return placed;
}

void AbandonOutputFile(OutputFile& output) {
  if (output.file == INVALID_FILE) return;
  close(static_cast<int>(output.file));
  unlinkat(static_cast<int>(output.folder), output.temporaryName, 0);
  close(static_cast<int>(output.folder));
  output.file = output.folder = INVALID_FILE;
}

// A folder is never made read-only: that would keep its own entries out.
bool MakeOutputFolder(const char* base, const char* below, uint32_t attributes) {
  char last[PATH_BUFFER_SIZE];
  const char* cursor = below;
  if (!NextComponent(cursor, last)) {
    const int folder = OpenBase(base);
    if (folder >= 0) close(folder);
    return folder >= 0;
  }
  const int parent = OpenParentOf(base, below, last);
  if (parent < 0) return false;
  const int folder = EnterFolder(parent, last);
  close(parent);
  if (folder < 0) return false;
  SetAttributesOf(folder, attributes & ~ATTRIBUTE_READONLY);
  close(folder);
  return true;
}

bool FindLinkBelow(const char* base, const char* below, char* out) {
  std::snprintf(out, PATH_BUFFER_SIZE, "%s", base);
  const char* cursor = below;
  char component[PATH_BUFFER_SIZE];
  char name[PATH_BUFFER_SIZE];
  struct stat info;
  while (NextComponent(cursor, component)) {
    if (!AppendComponent(out, component) || !ToSystemPath(out, name, sizeof name) ||
        lstat(name, &info) != 0)
      return false;
    if (S_ISLNK(info.st_mode)) return true;
  }
  return false;
}

}  // namespace vzn
