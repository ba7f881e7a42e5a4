#include "archive/packed_source.h"

#include "sys/result_code.h"

namespace vzn {

// The sizes here come from the entry's headers, so a file that ends early or
// fails to read ends the read with what it gave.
int64_t ArchivePackedSource::ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) {
  uint8_t* const start = destination;
  int64_t delivered = 0;
  while (count > 0) {
    const int64_t left = stream.packedLeft > 0 ? stream.packedLeft : 0;
    const uint32_t wanted = left < count ? uint32_t(left) : count;
    const int64_t got = host_.ReadPackedBytes(destination, wanted);
    if (got < 0) break;  // a failed read delivers nothing
    stream.packedLeft -= got;
    delivered += got;
    count -= uint32_t(got);
    destination += got;
    if (!host_.continuation || stream.packedLeft != 0) break;
    if (!host_.SwitchToNextVolume(stream)) return -1;
  }
  if (host_.encryption != 0) {
    const int result = DecryptPacked(start, uint32_t(delivered), host_.encryption, decryptContext_);
    if (result != 0) RecordFailure(host_.resultCode, result);
  }
  return delivered;
}

}  // namespace vzn
