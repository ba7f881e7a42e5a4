#pragma once
// The thin file layer: handles, 64-bit positions, -1 on failure. Paths are
// '\'-separated texts in the ANSI code page; the POSIX build converts them at
// the system boundary.
#include <cstddef>
#include <cstdint>

namespace vzn {

constexpr int PATH_CAPACITY = 271;                  // characters in a path buffer
constexpr int PATH_BUFFER_SIZE = PATH_CAPACITY + 1; // with its terminator

// File attributes as the archive stores them.
constexpr uint32_t ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t ATTRIBUTE_ARCHIVE = 0x20;

// A platform handle (a HANDLE on Windows, a descriptor on POSIX).
using FileHandle = std::intptr_t;
constexpr FileHandle INVALID_FILE = -1;

enum SeekOrigin { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// mode: the first character decides: 'r' read, 'w' create for writing,
// 'b' create for reading and writing, 'v' open existing for writing, 'n' create
// a new file for reading and writing, failing when anything (a link included)
// is at path already, owner-only on POSIX; any other opens nothing. A folder never opens. On POSIX a drive-letter path (C:...)
// has no meaning and opens nothing.
FileHandle OpenFile(const char* path, const char* mode);
bool CloseFile(FileHandle file);
// A second handle of the same open file (not of the path: a file renamed or
// replaced since stays the one read); it shares the position with file.
FileHandle DuplicateFile(FileHandle file);
// Bytes read, 0 at the end of the file, -1 on failure.
int64_t ReadBytes(FileHandle file, void* buffer, uint32_t count);
int64_t WriteBytes(FileHandle file, const void* buffer, uint32_t count);
int64_t SeekTo(FileHandle file, int64_t position, SeekOrigin origin);
int64_t TellPosition(FileHandle file);
int64_t GetFileLength(FileHandle file);

// Non-zero when the file was deleted (never a folder).
int DeletePath(const char* path);
// 0 or the platform's error code. On POSIX only read-only has a meaning: it
// clears the write bits, and its absence gives the owner write access.
uint32_t SetPathAttributes(const char* path, uint32_t attributes);
// Sets ATTRIBUTE_ARCHIVE alone: clears read-only, hidden and system.
uint32_t ResetAttributes(const char* path);
// Moves the file from to the name to, replacing a file of that name in one
// step: at every moment the name holds the old file or the new one.
bool ReplaceFileWith(const char* to, const char* from);
// False also when the folder exists already.
bool MakeDirectory(const char* path);
bool IsDirectory(const char* path);
// True for an existing path that is no folder. Windows looks the path up with
// a find, so wildcards match; POSIX takes it literally.
bool FileExists(const char* path);
// True when path is no folder; otherwise clears its read-only bit and removes
// it, true on success.
bool RemoveEmptyDirectory(const char* path);

// A block whose address is a multiple of 16, or null; free with AlignedFree.
void* AlignedAlloc(size_t size);
void AlignedFree(void* block);

}  // namespace vzn
