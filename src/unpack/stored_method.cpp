#include <cstdlib>

#include "unpack/unpacker.h"

namespace vzn {

// Method 0: the packed bytes are the contents. The sizes come from the
// entry's headers: the copy ends when the data does, whatever they claim, and
// packed bytes beyond the unpacked size are read and dropped.
void Unpacker::CopyStored() {
  if (!copyBuffer_) copyBuffer_ = static_cast<uint8_t*>(std::malloc(COPY_BUFFER_SIZE));
  if (!copyBuffer_) {
    Fail(RESULT_OUT_OF_MEMORY);
    return;
  }
  int64_t remaining = stream_.unpackedSize;
  while (stream_.packedLeft > 0) {
    // -1: the source has set the result; 0: the data ends early, and the
    // CRC check reports it.
    const int64_t read = ReadPacked(copyBuffer_, COPY_BUFFER_SIZE);
    if (read <= 0) return;
    const uint32_t kept = uint32_t(read < remaining ? read : remaining);
    remaining -= kept;
    OutputChunk(copyBuffer_, kept);
    if (resultCode_ != 0) return;
  }
}

}  // namespace vzn
