#pragma once
// The packed data of an archive's entries between encoding and writing, kept
// in a private temporary file rather than in memory: an archive's compressed
// data need not fit in memory. The file goes with the last source that
// refers to it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/file.h"
#include "pack/container/content_source.h"

namespace vzn {

class PackedSpill : public std::enable_shared_from_this<PackedSpill> {
 public:
  // Null with *error set when the file cannot be created.
  static std::shared_ptr<PackedSpill> Create(std::string* error);
  ~PackedSpill();
  PackedSpill(const PackedSpill&) = delete;
  PackedSpill& operator=(const PackedSpill&) = delete;

  // Where the next bytes go.
  uint64_t End() const { return size_; }
  // Appends bytes at End().
  bool Append(const std::vector<uint8_t>& bytes, std::string* error);
  // Forgets the bytes from offset on (those of an entry that is stored after
  // all), so that the next ones take their place.
  void Drop(uint64_t offset) { size_ = offset; }
  // size bytes from offset, readable for as long as the source lives.
  ContentSource Source(uint64_t offset, uint64_t size);

 private:
  PackedSpill(std::string folder, FileHandle file);
  bool Read(uint64_t offset, uint8_t* out, size_t count);

  std::string folder_;
  FileHandle file_;
  uint64_t size_ = 0;
};

}  // namespace vzn
