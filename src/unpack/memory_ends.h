#pragma once
// A decoder's two ends in memory, for callers that hold the packed data
// whole: the writer's self-check, the fuzz targets, the benchmark. The
// checksum is the unpack step's own, so a sink that drops the output still
// gets its verdict.
#include <cstddef>
#include <cstdint>

#include "unpack/unpack_stream.h"

namespace vzn {

// One entry's packed data in one piece: no further part, no decryption.
class MemorySource final : public PackedSource {
 public:
  // bytes must outlive the source; the entry's packed size (the stream's
  // packedLeft) may claim fewer or more than size.
  MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  int64_t ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) override;
  bool Continues() const override { return false; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

// Decode and check, keep nothing, never stop: a test run in memory. A caller
// that wants the output or a say on stopping overrides a slot.
class DiscardingSink : public DecodedSink {
 public:
  int32_t Write(const uint8_t*, uint32_t) override { return 0; }
  bool ReportProgress(int32_t, int32_t) override { return true; }
};

}  // namespace vzn
