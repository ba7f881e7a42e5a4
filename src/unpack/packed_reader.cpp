#include "fs/file.h"
#include "unpack/unpacker.h"

namespace vzn {

// Reads the entry's packed data; the sizes here come from the entry's headers,
// so a file that ends early or fails to read ends the read with what it gave.
int64_t Unpacker::ReadPacked(uint8_t* destination, uint32_t count) {
  uint8_t* const start = destination;
  int64_t delivered = 0;
  while (count > 0) {
    const int64_t left = stream_.packedLeft > 0 ? stream_.packedLeft : 0;
    const uint32_t wanted = left < count ? uint32_t(left) : count;
    const int64_t got = ReadBytes(host_.archiveFile, destination, wanted);
    if (got < 0) break;  // a failed read delivers nothing
    stream_.packedLeft -= got;
    delivered += got;
    count -= uint32_t(got);
    destination += got;
    if (!host_.continuation || stream_.packedLeft != 0) break;
    // A request that reaches the end of a part is filled from the next part,
    // so that every piece decrypted starts on a cipher block of the entry.
    if (!host_.SwitchToNextVolume(stream_)) return -1;
  }
  if (host_.encryption != 0) {
    const int result =
        DecryptPacked(start, uint32_t(delivered), host_.encryption, decryptContext_);
    if (result != 0) Fail(result);
  }
  return delivered;
}

}  // namespace vzn
