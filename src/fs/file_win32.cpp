/*
 * Carries the engine's file calls to Win32, with a FileHandle holding the HANDLE's value cast to
 * an integer. Open, read, write and seek work on handles; the attribute, delete, move and folder
 * calls take paths. Failures come back as INVALID_FILE, -1, false or, for attributes, the system's
 * error code.
 */
#include <windows.h>

#include "fs/file.h"

namespace vzn {

static_assert(ATTRIBUTE_READONLY == FILE_ATTRIBUTE_READONLY && ATTRIBUTE_HIDDEN == FILE_ATTRIBUTE_HIDDEN &&
                  ATTRIBUTE_SYSTEM == FILE_ATTRIBUTE_SYSTEM &&
                  ATTRIBUTE_DIRECTORY == FILE_ATTRIBUTE_DIRECTORY &&
                  ATTRIBUTE_ARCHIVE == FILE_ATTRIBUTE_ARCHIVE,
              "the archive stores the platform's attribute bits");
static_assert(SEEK_FROM_START == FILE_BEGIN && SEEK_FROM_CURRENT == FILE_CURRENT &&
                  SEEK_FROM_END == FILE_END,
              "origins pass to SetFilePointerEx unchanged");

struct OpenMode {
  char letter;
  DWORD access;
  DWORD sharing;
  DWORD disposition;
};

// Sharing says what others may do meanwhile: 'w' lets them read but not write, 'b' lets them do
// both. CREATE_ALWAYS empties an existing file, OPEN_EXISTING keeps its content and fails when
// there is none, and CREATE_NEW fails when the name is taken.
constexpr OpenMode kOpenModes[] = {
    {'r', GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
    {'w', GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS},
    {'b', GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS},
    {'v', GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING},
    {'n', GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW},
};
static_assert(sizeof kOpenModes / sizeof kOpenModes[0] == 5, "five mode letters");

// INVALID_FILE is the value of INVALID_HANDLE_VALUE.
static HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Only the first character of mode counts, so "wb" opens as 'w'; an empty or unknown mode matches
// no row and opens nothing.
FileHandle OpenFile(const char* path, const char* mode) {
  if (mode == nullptr) return INVALID_FILE;
  for (const OpenMode& m : kOpenModes)
    if (m.letter == mode[0])
      return reinterpret_cast<FileHandle>(CreateFileA(path, m.access, m.sharing, nullptr,
                                                      m.disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr));
  return INVALID_FILE;
}

// The invalid handle doubles as the current process's pseudo handle, which
// CloseHandle would accept.
bool CloseFile(FileHandle file) { return file != INVALID_FILE && CloseHandle(Handle(file)) != 0; }

// The copy shares the original's file position, so a seek through one moves the other; each must
// be closed on its own.
FileHandle DuplicateFile(FileHandle file) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, Handle(file), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return INVALID_FILE;
  return reinterpret_cast<FileHandle>(copy);
}

// ReadFile succeeds with 0 bytes at the end of a file, so 0 means the end and -1 an error.
int64_t ReadBytes(FileHandle file, void* buffer, uint32_t count) {
  DWORD done = 0;
  return ReadFile(Handle(file), buffer, count, &done, nullptr) ? static_cast<int64_t>(done) : -1;
}

int64_t WriteBytes(FileHandle file, const void* buffer, uint32_t count) {
  DWORD done = 0;
  return WriteFile(Handle(file), buffer, count, &done, nullptr) ? static_cast<int64_t>(done) : -1;
}

// SetFilePointerEx reports failure apart from the position, so a position
// whose low half is all ones is no error.
int64_t SeekTo(FileHandle file, int64_t position, SeekOrigin origin) {
  LARGE_INTEGER distance;
  LARGE_INTEGER result;
  distance.QuadPart = position;
  return SetFilePointerEx(Handle(file), distance, &result, origin) ? result.QuadPart : -1;
}

int64_t TellPosition(FileHandle file) { return SeekTo(file, 0, SEEK_FROM_CURRENT); }

int64_t GetFileLength(FileHandle file) {
  LARGE_INTEGER length;
  return GetFileSizeEx(Handle(file), &length) ? length.QuadPart : -1;
}

int DeletePath(const char* path) { return DeleteFileA(path) != 0; }

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails; write-through holds the return
// until the move is on disk.
bool ReplaceFileWith(const char* to, const char* from) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

uint32_t SetPathAttributes(const char* path, uint32_t attributes) {
  return SetFileAttributesA(path, attributes) ? 0 : GetLastError();
}

uint32_t ResetAttributes(const char* path) { return SetPathAttributes(path, FILE_ATTRIBUTE_ARCHIVE); }

bool MakeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool IsDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A find rather than an attribute query, so that wildcards in path match.
bool FileExists(const char* path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A path that is missing or is no folder counts as success, as there is nothing to remove.
bool RemoveEmptyDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  // RemoveDirectoryA refuses a read-only folder, so that bit is cleared first.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  return RemoveDirectoryA(path) != 0;
}

}  // namespace vzn
