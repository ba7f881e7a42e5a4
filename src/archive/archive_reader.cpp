#include "archive/archive_reader.h"

#include <cstdlib>

#include "archive/block_header.h"
#include "sys/result_code.h"

namespace vzn {

ArchiveReader::ArchiveReader(int32_t& resultCode, FileHandle& archiveFile, HeaderDecryption& decryption)
    : resultCode_(resultCode), archiveFile_(archiveFile), decryption_(decryption) {}

ArchiveReader::~ArchiveReader() { Release(); }

bool ArchiveReader::Allocate() {
  if (headerBuffer == nullptr) headerBuffer = static_cast<uint8_t*>(std::malloc(HEADER_BUFFER_SIZE));
  return headerBuffer != nullptr;
}

void ArchiveReader::Release() {
  std::free(headerBuffer);
  ReleaseCommentText(archiveComment);
  static_cast<ArchiveState&>(*this) = ArchiveState{};
}

bool ArchiveReader::Fail(int32_t code) {
  RecordFailure(resultCode_, code);
  return false;
}

// In encrypted framing a block takes its 2-byte length prefix and L bytes.
uint32_t ArchiveReader::Occupied(uint32_t storedLength) const {
  return encryptedHeaders ? storedLength + 2 : storedLength;
}

}  // namespace vzn
