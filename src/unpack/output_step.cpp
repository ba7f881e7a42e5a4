/*
 * Passes decoded bytes to the sink, the entry's CRC and the progress count; a sink that fails or
 * asks to stop ends in Fail.
 */
#include "crypto/crc32.h"
#include "unpack/unpacker.h"

namespace vzn {

void Unpacker::OutputChunk(const uint8_t* bytes, uint32_t count) {
  WriteOutput(bytes, count);
  CountOutput(count);
}

void Unpacker::WriteOutput(const uint8_t* bytes, uint32_t count) {
  WriteChunk(bytes, count);
  // Runs even after a failed write, whereas LzDecoder::EmitChunk leaves such a chunk out.
  UpdateCrc(bytes, count);
}

bool Unpacker::WriteChunk(const uint8_t* bytes, uint32_t count) {
  const int32_t failure = sink_->Write(bytes, count);
  if (failure == 0) return true;
  Fail(failure);
  writeFailed_ = true;
  return false;
}

void Unpacker::UpdateCrc(const uint8_t* bytes, uint32_t count) {
  stream_.crc = Crc32Update(stream_.crc, bytes, count);
}

void Unpacker::CountOutput(uint32_t count) {
  // Both fields are set before the report, which reads them.
  stream_.bytesProduced += count;
  stream_.lastChunkSize = int32_t(count);
  ReportProgress();
}

bool Unpacker::ReportProgress() {
  const int32_t percent = ProgressPercent(stream_.bytesProduced, stream_.unpackedSize);
  if (sink_->ReportProgress(percent, stream_.lastChunkSize)) return true;
  // CountOutput ignores the false; method 5's loops stop by testing ResultCode().
  Fail(RESULT_STOPPED);
  return false;
}

}  // namespace vzn
