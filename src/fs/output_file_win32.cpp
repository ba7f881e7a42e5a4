// Output files on Windows: every folder below the destination is opened as
// itself (FILE_FLAG_OPEN_REPARSE_POINT) and refused when it is a reparse point
// (a link or a junction) or no folder. The folder that receives a file stays
// open without delete sharing until the file has its name, so it cannot be
// renamed or swapped for a link meanwhile.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "fs/output_file.h"
#include "fs/path.h"
#include "fs/path_components.h"
#include "fs/temp_name.h"

namespace vzn {
namespace {

constexpr char kPartSuffix[] = ".partial";
constexpr DWORD kAsItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The object at path itself, never a link's target; its attributes go to
// attributes.
HANDLE OpenAsItself(const char* path, DWORD* attributes) {
  const HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, kAsItself, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE) return handle;
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  *attributes = info.dwFileAttributes;
  return handle;
}

// A plain folder at path, made when missing; open, or the invalid handle.
HANDLE HoldFolder(const char* path) {
  DWORD attributes = 0;
  HANDLE folder = OpenAsItself(path, &attributes);
  if (folder == INVALID_HANDLE_VALUE) {
    if (!CreateDirectoryA(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return INVALID_HANDLE_VALUE;
    folder = OpenAsItself(path, &attributes);
    if (folder == INVALID_HANDLE_VALUE) return folder;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
  }
  return folder;
}

// Holds every folder of below but its last component (whose name goes to
// last); folderPath receives the path of the folder held.
HANDLE HoldParentOf(const char* base, const char* below, char* folderPath, char* last) {
  const char* cursor = below;
  if (!NextComponent(cursor, last)) return INVALID_HANDLE_VALUE;
  std::snprintf(folderPath, PATH_BUFFER_SIZE, "%s", base[0] != '\0' ? base : ".");
  if (!EnsureDirectory(folderPath)) return INVALID_HANDLE_VALUE;
  DWORD attributes = 0;
  HANDLE folder = OpenAsItself(folderPath, &attributes);  // the destination as given
  char following[PATH_BUFFER_SIZE];
  while (folder != INVALID_HANDLE_VALUE && NextComponent(cursor, following)) {
    // The folder held keeps the one below it from being swapped meanwhile.
    const HANDLE next = IsPlainComponent(last) && AppendComponent(folderPath, last)
                            ? HoldFolder(folderPath)
                            : INVALID_HANDLE_VALUE;
    CloseHandle(folder);
    folder = next;
    std::memcpy(last, following, std::strlen(following) + 1);
  }
  if (folder != INVALID_HANDLE_VALUE && !IsPlainComponent(last)) {
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
  }
  return folder;
}

bool PathIn(const char* folder, const char* name, char* out) {
  const int written = std::snprintf(out, PATH_BUFFER_SIZE, "%s\\%s", folder, name);
  return written > 0 && written < PATH_BUFFER_SIZE;
}

// A read-only file cannot be replaced; its attribute is cleared on the
// object itself, so a link keeps its target's attributes.
bool ClearReadOnly(const char* path) {
  DWORD attributes = 0;
  const HANDLE existing = OpenAsItself(path, &attributes);
  if (existing == INVALID_HANDLE_VALUE) return true;  // nothing there
  CloseHandle(existing);
  const bool plainFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (plainFolder) return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  return SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

void Release(OutputFile& output) {
  CloseHandle(Handle(output.folder));
  output.file = output.folder = INVALID_FILE;
}

}  // namespace

bool BeginOutputFile(const char* base, const char* below, OutputFile& output) {
  output.file = output.folder = INVALID_FILE;
  const HANDLE folder = HoldParentOf(base, below, output.folderPath, output.name);
  if (folder == INVALID_HANDLE_VALUE) return false;
  char path[PATH_BUFFER_SIZE];
  for (int attempt = 0; attempt < RANDOM_NAME_ATTEMPTS; ++attempt) {
    if (!MakeRandomName("", kPartSuffix, SystemRandomBytes, output.temporaryName) ||
        !PathIn(output.folderPath, output.temporaryName, path))
      break;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      output.file = reinterpret_cast<FileHandle>(file);
      output.folder = reinterpret_cast<FileHandle>(folder);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  CloseHandle(folder);
  return false;
}

// The attributes go on the new file while it has its fresh name, which no
// one else can have put a link at: it was created new.
bool CommitOutputFile(OutputFile& output, bool setAttributes, uint32_t attributes) {
  if (output.file == INVALID_FILE) return false;
  char temporary[PATH_BUFFER_SIZE];
  char target[PATH_BUFFER_SIZE];
  CloseHandle(Handle(output.file));
  bool placed = PathIn(output.folderPath, output.temporaryName, temporary) &&
                PathIn(output.folderPath, output.name, target);
  if (placed && setAttributes) SetFileAttributesA(temporary, attributes);
  placed = placed && ClearReadOnly(target) &&
           MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
  if (!placed) {
    SetFileAttributesA(temporary, FILE_ATTRIBUTE_ARCHIVE);
    DeleteFileA(temporary);
  }
  Release(output);
  return placed;
}

void AbandonOutputFile(OutputFile& output) {
  if (output.file == INVALID_FILE) return;
  CloseHandle(Handle(output.file));
  char temporary[PATH_BUFFER_SIZE];
  if (PathIn(output.folderPath, output.temporaryName, temporary)) DeleteFileA(temporary);
  Release(output);
}

// A folder is never made read-only, as on POSIX.
bool MakeOutputFolder(const char* base, const char* below, uint32_t attributes) {
  char folderPath[PATH_BUFFER_SIZE];
  char last[PATH_BUFFER_SIZE];
  const char* cursor = below;
  if (!NextComponent(cursor, last)) return EnsureDirectory(base[0] != '\0' ? base : ".");
  const HANDLE parent = HoldParentOf(base, below, folderPath, last);
  if (parent == INVALID_HANDLE_VALUE) return false;
  const HANDLE folder = IsPlainComponent(last) && AppendComponent(folderPath, last)
                            ? HoldFolder(folderPath)
                            : INVALID_HANDLE_VALUE;
  CloseHandle(parent);
  if (folder == INVALID_HANDLE_VALUE) return false;
  SetFileAttributesA(folderPath, attributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
  CloseHandle(folder);
  return true;
}

bool FindLinkBelow(const char* base, const char* below, char* out) {
  std::snprintf(out, PATH_BUFFER_SIZE, "%s", base);
  const char* cursor = below;
  char component[PATH_BUFFER_SIZE];
  while (NextComponent(cursor, component)) {
    if (!AppendComponent(out, component)) return false;
    const DWORD attributes = GetFileAttributesA(out);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  }
  return false;
}

}  // namespace vzn
