/*
 * Serves reads at given positions from one buffered window of a file. Read copies what the window
 * covers, refills it at the first byte it lacks and goes round again, while large requests go
 * straight to the file. A length_ of zero marks the window empty, so resetting it is enough to
 * drop old bytes.
 */
#include "archive/read_ahead.h"

#include <cstdlib>
#include <cstring>

namespace vzn {

void ReadAhead::Allocate() {
  if (buffer_ == nullptr) buffer_ = static_cast<uint8_t*>(std::malloc(READ_AHEAD_SIZE));
  length_ = 0;
}

void ReadAhead::Release() {
  std::free(buffer_);
  buffer_ = nullptr;
  length_ = 0;
}

// A position past the end of the file is where the data has ended, even on
// systems that refuse to seek that far.
int64_t ReadAhead::ReadFromFile(FileHandle file, int64_t position, void* out, uint32_t count) {
  if (SeekTo(file, position, SEEK_FROM_START) == position) return ReadBytes(file, out, count);
  const int64_t fileLength = GetFileLength(file);
  return fileLength >= 0 && position >= fileLength ? 0 : -1;
}

int64_t ReadAhead::Read(FileHandle file, int64_t position, void* out, uint32_t count) {
  if (file != file_) {
    file_ = file;
    length_ = 0;
  }
  auto* target = static_cast<uint8_t*>(out);
  int64_t delivered = 0;
  while (count > 0) {
    if (position >= start_ && position - start_ < static_cast<int64_t>(length_)) {
      const auto offset = static_cast<uint32_t>(position - start_);
      const uint32_t take = length_ - offset < count ? length_ - offset : count;
      std::memcpy(target, buffer_ + offset, take);
      target += take;
      position += take;
      count -= take;
      delivered += take;
      continue;
    }
    // The window is bypassed when it would save nothing: a request of 65536 bytes or more fills it
    // whole.
    if (buffer_ == nullptr || count >= READ_AHEAD_SIZE) {
      const int64_t got = ReadFromFile(file, position, target, count);
      return got < 0 ? (delivered > 0 ? delivered : -1) : delivered + got;
    }
    const int64_t got = ReadFromFile(file, position, buffer_, READ_AHEAD_SIZE);
    // The read may have touched the buffer, so its old bytes no longer count. Bytes already
    // delivered take precedence over the failure.
    if (got <= 0) {
      length_ = 0;
      return delivered > 0 ? delivered : got;
    }
    start_ = position;
    length_ = static_cast<uint32_t>(got);
  }
  return delivered;
}

}  // namespace vzn
