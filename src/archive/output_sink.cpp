#include "archive/output_sink.h"

#include "fs/file.h"
#include "fs/write_failure.h"
#include "sys/result_code.h"

namespace vzn {

// A full disk is told apart from other write failures, which the file layer
// reports as access failures.
int32_t ArchiveOutputSink::Write(const uint8_t* bytes, uint32_t count) {
  if (host_.discard || WriteBytes(host_.outputFile, bytes, count) == int64_t(count)) return 0;
  return LastWriteFoundDiskFull() ? RESULT_DISK_FULL : RESULT_ACCESS_DENIED;
}

}  // namespace vzn
