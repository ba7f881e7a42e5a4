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
// 'b' create for reading and writing, 'v' open existing for writing.
FileHandle OpenFile(const char* path, const char* mode);
bool CloseFile(FileHandle file);
int64_t ReadBytes(FileHandle file, void* buffer, uint32_t count);
int64_t WriteBytes(FileHandle file, const void* buffer, uint32_t count);
int64_t SeekTo(FileHandle file, int64_t position, SeekOrigin origin);
int64_t TellPosition(FileHandle file);
int64_t GetFileLength(FileHandle file);

int DeletePath(const char* path);
uint32_t SetPathAttributes(const char* path, uint32_t attributes);
uint32_t ResetAttributes(const char* path);
bool MakeDirectory(const char* path);
bool IsDirectory(const char* path);
bool FileExists(const char* path);
bool RemoveEmptyDirectory(const char* path);
// Creates the missing folders of path, clears the attributes of an existing
// file and opens it with mode 'w'.
FileHandle CreateOutputFile(const char* path);

void* AlignedAlloc(size_t size);
void AlignedFree(void* block);

}  // namespace vzn
