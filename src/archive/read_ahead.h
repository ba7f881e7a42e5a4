#pragma once
// Reads of the header walk at positions that it knows, served from one
// larger read of the file: a walk over many small entries then costs a few
// system calls per buffer instead of three per block. The file's own
// position is left wherever a read put it; the caller sets it afterwards.
#include <cstdint>

#include "fs/file.h"

namespace vzn {

constexpr uint32_t READ_AHEAD_SIZE = 65536;

class ReadAhead {
 public:
  ReadAhead() = default;
  ~ReadAhead() { Release(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Without the memory every read goes to the file.
  void Allocate();
  void Release();
  // The bytes kept may belong to another file now: a handle closed and its
  // value given to the next file opened.
  void Forget() { length_ = 0; }
  // Up to count bytes of file from position: bytes read, 0 at the end of the
  // file, -1 on failure.
  int64_t Read(FileHandle file, int64_t position, void* out, uint32_t count);

 private:
  int64_t ReadFromFile(FileHandle file, int64_t position, void* out, uint32_t count);

  uint8_t* buffer_ = nullptr;
  FileHandle file_ = INVALID_FILE;
  int64_t start_ = 0;    // file position of buffer_[0]
  uint32_t length_ = 0;  // bytes kept
};

}  // namespace vzn
