#pragma once
// The contents of an entry, read by position as often as the writer needs
// them (once for the CRC, once for the packed data), so that a large file
// never has to sit in memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vzn {

class ContentSource {
 public:
  // Fills out with count bytes from offset; false on a read failure.
  using Reader = std::function<bool(uint64_t offset, uint8_t* out, size_t count)>;

  ContentSource() = default;  // no bytes
  ContentSource(std::string bytes);
  ContentSource(const char* bytes);
  ContentSource(uint64_t size, Reader reader);

  uint64_t Size() const { return size_; }
  // False when [offset, offset + count) is not inside the contents or the
  // read fails.
  bool Read(uint64_t offset, uint8_t* out, size_t count) const;

 private:
  uint64_t size_ = 0;
  Reader reader_;
};

// The file at path (engine form), kept open while any copy of the source
// lives; its length is taken now.
bool FileContent(const std::string& path, ContentSource* source, std::string* error);

// CRC-32 register of the whole contents, seeded 0xFFFFFFFF, no final inversion.
bool ContentCrc(const ContentSource& source, uint32_t* crc, std::string* error);

}  // namespace vzn
