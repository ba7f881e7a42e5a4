#pragma once
// The state of one entry being decoded, and the two ends that a decoder
// sees: a source of packed bytes and a sink for decoded ones. The decoders
// never see a file; the archive object supplies ends that read its volumes
// and write the output file, other callers ends in memory.
#include <cstdint>

#include "sys/wide_division.h"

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

// Where the packed bytes of the entry in hand come from. Called once per
// buffer (16,384 bytes for the bit reader's first fill, 16,352 per refill,
// the stored copy's buffer of 1 MiB), never per byte.
class PackedSource {
 public:
  // Up to count packed bytes into destination, counting stream.packedLeft
  // down. destination holds count rounded up to 16. Returns the bytes
  // delivered (fewer only where the data ends, 0 when it has ended or a read
  // failed), or -1 when the data cannot go on (the reason is in the result
  // code). A source whose data goes on in further parts moves on to them
  // and sets stream.packedLeft and stream.expectedCrc from each.
  virtual int64_t ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) = 0;
  // The entry goes on in a part beyond those read: its checksum is judged
  // with its last part.
  virtual bool Continues() const = 0;

 protected:
  ~PackedSource() = default;
};

// Where decoded bytes go, chunk by chunk, and who hears of the progress.
class DecodedSink {
 public:
  // Keeps one chunk of output: 0, or the result code of a failed write.
  virtual int32_t Write(const uint8_t* bytes, uint32_t count) = 0;
  // Percent of the entry done and bytes since the last report; false to stop.
  virtual bool ReportProgress(int32_t percent, int32_t chunkBytes) = 0;

 protected:
  ~DecodedSink() = default;
};

// Truncated, in 64-bit arithmetic, and never above 100.
inline int32_t ProgressPercent(int64_t produced, int64_t total) {
  if (total <= 0) return 0;
  const int64_t percent = DivideSigned64(produced * 100, total);
  return percent > 100 ? 100 : int32_t(percent);
}

}  // namespace vzn
