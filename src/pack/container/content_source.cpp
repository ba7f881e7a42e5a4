/*
 * Gives random access to an entry's contents through one reader function, whether they sit in a
 * string, in an open file or behind a caller's own callback. Read checks the range before it calls
 * the reader, so the readers here do no bounds checks of their own. ContentCrc runs over any such
 * source in chunks.
 */
#include "pack/container/content_source.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "crypto/crc32.h"
#include "fs/file.h"

namespace vzn {

ContentSource::ContentSource(std::string bytes) {
  // Copies of the source copy the closure, so they share this one string instead of duplicating
  // it.
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  size_ = shared->size();
  reader_ = [shared](uint64_t offset, uint8_t* out, size_t count) {
    std::memcpy(out, shared->data() + offset, count);
    return true;
  };
}

ContentSource::ContentSource(const char* bytes) : ContentSource(std::string(bytes)) {}

ContentSource::ContentSource(uint64_t size, Reader reader)
    : size_(size), reader_(std::move(reader)) {}

bool ContentSource::Read(uint64_t offset, uint8_t* out, size_t count) const {
  // Written as a subtraction because offset + count could overflow. With 10 bytes, offset 8 and
  // count 3, 2 bytes are left and the read is refused.
  if (offset > size_ || size_ - offset < count) return false;
  // A default source has no reader to call; its size of 0 lets only empty reads get this far.
  return count == 0 || reader_(offset, out, count);
}

bool FileContent(const std::string& path, ContentSource* source, std::string* error) {
  const FileHandle file = OpenFile(path.c_str(), "r");
  const int64_t length = file == INVALID_FILE ? -1 : GetFileLength(file);
  if (length < 0) {
    if (file != INVALID_FILE) CloseFile(file);
    *error = "cannot read " + path;
    return false;
  }
  // Each copy of the reader shares the handle, and the last one to go closes the file.
  std::shared_ptr<FileHandle> handle(new FileHandle(file), [](FileHandle* h) {
    CloseFile(*h);
    delete h;
  });
  *source = ContentSource(
      static_cast<uint64_t>(length), [handle](uint64_t offset, uint8_t* out, size_t count) {
        if (SeekTo(*handle, static_cast<int64_t>(offset), SEEK_FROM_START) < 0) return false;
        while (count > 0) {
          // Keeps the count within 32 bits. A short read is no failure: the loop asks again for
          // the rest.
          const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
          const int64_t got = ReadBytes(*handle, out, piece);
          if (got <= 0) return false;  // the file shrank, or the read failed
          out += got;
          count -= static_cast<size_t>(got);
        }
        return true;
      });
  return true;
}

bool ContentCrc(const ContentSource& source, uint32_t* crc, std::string* error) {
  constexpr size_t kChunk = 1 << 16;
  std::vector<uint8_t> buffer(kChunk);
  uint32_t reg = 0xFFFFFFFFu;
  // Empty contents skip the loop and give the seed, 0xFFFFFFFF. On a failed read, crc is left
  // untouched.
  for (uint64_t offset = 0; offset < source.Size(); offset += kChunk) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunk, source.Size() - offset));
    if (!source.Read(offset, buffer.data(), count)) {
      *error = "cannot read the contents at offset " + std::to_string(offset);
      return false;
    }
    reg = Crc32Update(reg, buffer.data(), static_cast<uint32_t>(count));
  }
  *crc = reg;
  return true;
}

}  // namespace vzn
