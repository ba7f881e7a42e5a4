#pragma once
// The state of one entry being decoded, and what the decoding step needs of
// the archive object that drives it.
#include <cstdint>

#include "fs/file.h"

namespace vzn {

// The facts about an entry that decoding takes from its headers.
struct UnpackEntry {
  uint32_t version;
  uint32_t method;
  uint32_t flags;             // the entry block's flags word
  uint32_t filterHeaderFlag;
  uint32_t encryption;        // 0 none, 1 AES-128, 2 AES-256
  uint32_t crc;               // expected register, no final inversion
  uint64_t packedSize;
  uint64_t unpackedSize;
};

struct UnpackStream {
  uint32_t crc;
  int32_t lastChunkSize;
  int64_t bytesProduced;
  int64_t unpackedSize;
  int64_t packedLeft;
  int64_t outputLeft;
  uint32_t filterWord;
  uint32_t callFilterPosition;
  uint32_t callFilterSize;
  uint32_t expectedCrc;
};

// The archive object's side of decoding. The archive object derives from it:
// `resultCode` is the object's own sticky result code.
class UnpackHost {
 public:
  int32_t resultCode = 0;
  int32_t discard = 0;          // decode and check, write nothing
  uint32_t encryption = 0;      // kind of the entry in hand
  int32_t continuation = 0;     // the entry's packed data goes on in the next volume
  FileHandle archiveFile = INVALID_FILE;
  FileHandle outputFile = INVALID_FILE;

  // The entry's part is used up and continues in the next volume: open it,
  // position the archive file at the next part's packed data, and set
  // stream.packedLeft, stream.expectedCrc and `continuation` from that part's
  // header. False (with resultCode set) when it fails.
  virtual bool SwitchToNextVolume(UnpackStream& stream) = 0;
  // The progress callback: true to go on. Without a callback, true.
  virtual bool ReportProgressToCaller(int32_t percent, int32_t chunkBytes) = 0;

 protected:
  ~UnpackHost() = default;
};

}  // namespace vzn
