#pragma once
// What the engine learns about, and sets on, existing files.
#include "fs/file.h"
#include "sys/file_time.h"

namespace vzn {

// A file's details in the platform's find-data shape (times in UTC).
struct FindData {
  uint32_t attributes;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  uint32_t sizeHigh;
  uint32_t sizeLow;
  uint32_t reserved0;
  uint32_t reserved1;
  char fileName[260];
  char alternateName[14];
};

// False when nothing is found at path.
bool GetFindData(const char* path, FindData& out);
// The same for the object at path itself: a link is found as a link (no
// folder), dangling or not, never as its target.
bool GetFindDataOfItself(const char* path, FindData& out);
// Sets the times that are given (null leaves one alone); 0 or the platform's error code.
uint32_t SetFileTimes(FileHandle file, const FileTime* creation, const FileTime* lastAccess,
                      const FileTime* lastWrite);

}  // namespace vzn
