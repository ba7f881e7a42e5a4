#include "unpack/memory_ends.h"

#include <cstring>

namespace vzn {

// As a file that ends where the bytes do: the entry's packed size comes from
// its header and may claim more.
int64_t MemorySource::ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) {
  const uint64_t left = stream.packedLeft > 0 ? uint64_t(stream.packedLeft) : 0;
  uint64_t wanted = left < count ? left : count;
  if (wanted > size_ - position_) wanted = size_ - position_;
  if (wanted != 0) std::memcpy(destination, bytes_ + position_, size_t(wanted));
  position_ += size_t(wanted);
  stream.packedLeft -= int64_t(wanted);
  return int64_t(wanted);
}

}  // namespace vzn
