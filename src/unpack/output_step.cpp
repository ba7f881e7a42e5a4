#include "crypto/crc32.h"
#include "fs/file.h"
#include "fs/write_failure.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

// Truncated, in 64-bit arithmetic, and never above 100.
int32_t ProgressPercent(int64_t produced, int64_t total) {
  if (total <= 0) return 0;
  const int64_t percent = produced * 100 / total;
  return percent > 100 ? 100 : int32_t(percent);
}

}  // namespace

void Unpacker::OutputChunk(const uint8_t* bytes, uint32_t count) {
  WriteOutput(bytes, count);
  CountOutput(count);
}

void Unpacker::WriteOutput(const uint8_t* bytes, uint32_t count) {
  WriteChunk(bytes, count);
  UpdateCrc(bytes, count);
}

// A full disk is told apart from other write failures, which the file
// layer reports as access failures.
bool Unpacker::WriteChunk(const uint8_t* bytes, uint32_t count) {
  if (host_.discard || WriteBytes(host_.outputFile, bytes, count) == int64_t(count)) return true;
  Fail(LastWriteFoundDiskFull() ? RESULT_DISK_FULL : RESULT_ACCESS_DENIED);
  writeFailed_ = true;
  return false;
}

void Unpacker::UpdateCrc(const uint8_t* bytes, uint32_t count) {
  stream_.crc = Crc32Update(stream_.crc, bytes, count);
}

void Unpacker::CountOutput(uint32_t count) {
  stream_.bytesProduced += count;
  stream_.lastChunkSize = int32_t(count);
  ReportProgress();
}

bool Unpacker::ReportProgress() {
  const int32_t percent = ProgressPercent(stream_.bytesProduced, stream_.unpackedSize);
  if (host_.ReportProgressToCaller(percent, stream_.lastChunkSize)) return true;
  Fail(RESULT_STOPPED);
  return false;
}

}  // namespace vzn
