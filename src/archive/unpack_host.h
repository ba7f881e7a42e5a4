#pragma once
// What the archive object keeps for the entry being decoded, and the two
// things that its ends ask of it: the next volume, and the progress callback.
// The archive object derives from it: `resultCode` is the object's own
// sticky result code, which the unpack step shares.
#include <cstdint>

#include "fs/file.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class UnpackHost {
 public:
  int32_t resultCode = 0;
  int32_t discard = 0;          // decode and check, write nothing
  uint32_t encryption = 0;      // kind of the entry in hand
  int32_t continuation = 0;     // the entry's packed data goes on in the next volume
  FileHandle archiveFile = INVALID_FILE;
  FileHandle outputFile = INVALID_FILE;

  // The entry's next packed bytes: bytes read, 0 at the end of the file, -1
  // on failure. By default from the archive file's position.
  virtual int64_t ReadPackedBytes(uint8_t* destination, uint32_t count) {
    return ReadBytes(archiveFile, destination, count);
  }
  // The entry's part is used up and continues in the next volume: open it,
  // make the next part's packed data the next packed bytes, and set
  // stream.packedLeft, stream.expectedCrc and `continuation` from that part's
  // header. False (with resultCode set) when it fails.
  virtual bool SwitchToNextVolume(UnpackStream& stream) = 0;
  // The progress callback: true to go on. Without a callback, true.
  virtual bool ReportProgressToCaller(int32_t percent, int32_t chunkBytes) = 0;

 protected:
  ~UnpackHost() = default;
};

}  // namespace vzn
