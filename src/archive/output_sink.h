#pragma once
// Where the archive object's decoded bytes go: the output file, unless the
// entry is only decoded and checked; and its progress, to the caller.
#include <cstdint>

#include "archive/unpack_host.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class ArchiveOutputSink final : public DecodedSink {
 public:
  explicit ArchiveOutputSink(UnpackHost& host) : host_(host) {}
  ArchiveOutputSink(const ArchiveOutputSink&) = delete;
  ArchiveOutputSink& operator=(const ArchiveOutputSink&) = delete;

  // A short write is the disk-full result when the disk is full, else 5.
  int32_t Write(const uint8_t* bytes, uint32_t count) override;
  bool ReportProgress(int32_t percent, int32_t chunkBytes) override {
    return host_.ReportProgressToCaller(percent, chunkBytes);
  }

 private:
  UnpackHost& host_;
};

}  // namespace vzn
