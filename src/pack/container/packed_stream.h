#pragma once
// The packed data of one file entry as it is written: the output of the
// entry's method, padded with zeros to whole AES blocks and encrypted (ECB)
// when the entry is encrypted.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/container/archive_description.h"

namespace vzn {

struct AesEncryptContext;

class PackedStream {
 public:
  PackedStream();
  ~PackedStream();
  PackedStream(PackedStream&&) noexcept;
  PackedStream& operator=(PackedStream&&) noexcept;

  // False when the method has no encoder and no packed bytes were given, or
  // the encryption kind or the password cannot be used.
  bool Open(const EntryDescription& entry, std::string* error);

  uint64_t Size() const { return size_; }
  // Where the packed data is split, parts must end on a multiple of this, so
  // that every part starts on a cipher block.
  uint32_t Granule() const;
  // count bytes from offset, both multiples of Granule() (the size is one).
  bool Read(uint64_t offset, uint8_t* out, size_t count, std::string* error) const;

 private:
  ContentSource output_;
  std::unique_ptr<AesEncryptContext> key_;
  uint64_t size_ = 0;
};

}  // namespace vzn
