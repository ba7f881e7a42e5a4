#pragma once
// Each fuzz input as a file in the temp folder, since the engine reads
// archives through file handles. One path per process, reused for every input.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "fs/file.h"
#include "sys/environment.h"

namespace vzn::fuzzing {

// Writes the bytes to this process's input file; null when that fails.
inline const char* WriteInputFile(const char* name, const uint8_t* data, size_t size) {
  static char path[PATH_BUFFER_SIZE];
  if (path[0] == '\0') {
    char folder[PATH_BUFFER_SIZE];
    if (!GetTempFolder(folder, sizeof folder)) return nullptr;
    std::snprintf(path, sizeof path, "%svzn-fuzz-%s-%d", folder, name, static_cast<int>(getpid()));
  }
  const FileHandle file = OpenFile(path, "w");
  if (file == INVALID_FILE) return nullptr;
  const bool written = WriteBytes(file, data, static_cast<uint32_t>(size)) == static_cast<int64_t>(size);
  CloseFile(file);
  return written ? path : nullptr;
}

}  // namespace vzn::fuzzing
