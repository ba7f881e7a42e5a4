// Reads one block in plain or encrypted framing. All sizes here come from the
// file and are checked before use.
#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "sys/result_code.h"

namespace vzn {

// A block that the file ends inside has been cut: damage. A read that
// fails is the system's failure.
static int32_t ShortReadResult(int64_t got) { return got < 0 ? RESULT_ACCESS_DENIED : RESULT_INVALID_DATA; }

static int32_t ReadExactly(FileHandle file, uint8_t* buffer, uint32_t count) {
  const int64_t got = ReadBytes(file, buffer, count);
  return got == static_cast<int64_t>(count) ? 0 : ShortReadResult(got);
}

bool ArchiveReader::ReadBlock(FileHandle file, bool encrypted, uint32_t& storedLength) {
  return encrypted ? ReadEncryptedBlock(file, storedLength) : ReadPlainBlock(file, storedLength);
}

bool ArchiveReader::ReadPlainBlock(FileHandle file, uint32_t& storedLength) {
  const int64_t got = ReadBytes(file, headerBuffer, BLOCK_HEADER_SIZE);
  if (got == 0) return false;  // the data has ended
  if (got != BLOCK_HEADER_SIZE) return Fail(ShortReadResult(got));
  const uint32_t size = BlockSize(headerBuffer);
  if (size < BLOCK_HEADER_SIZE) return Fail(RESULT_INVALID_DATA);
  if (const int32_t failure = ReadExactly(file, headerBuffer + BLOCK_HEADER_SIZE, size - BLOCK_HEADER_SIZE))
    return Fail(failure);
  if (!HeaderCheckMatches(headerBuffer, size)) return Fail(RESULT_INVALID_DATA);
  storedLength = size;
  return true;
}

// A wrong directory password shows only as a failed check, so a failed check
// asks again and reads the same block anew, until it passes or the user
// declines. A length too short for any block is damage that no password
// mends, and is reported instead of asked about.
bool ArchiveReader::ReadEncryptedBlock(FileHandle file, uint32_t& storedLength) {
  const int64_t start = TellPosition(file);
  if (start < 0) return Fail(RESULT_ACCESS_DENIED);
  for (int forcePrompt = 0;; forcePrompt = 1) {
    uint8_t prefix[2];
    const int64_t got = ReadBytes(file, prefix, sizeof prefix);
    if (got == 0) return false;  // the data has ended
    if (got != sizeof prefix) return Fail(ShortReadResult(got));
    const uint32_t length = LoadField16(prefix);
    if (length < BLOCK_HEADER_SIZE) return Fail(RESULT_INVALID_DATA);
    if (const int32_t failure = ReadExactly(file, headerBuffer, length)) return Fail(failure);
    if (decryption_.DecryptHeaderBlock(headerBuffer, length, forcePrompt, resultCode_) == 0) return false;
    // A size beyond L would check bytes that were never read.
    const uint32_t size = BlockSize(headerBuffer);
    if (size <= length && HeaderCheckMatches(headerBuffer, size)) {
      storedLength = length;
      return true;
    }
    if (SeekTo(file, start, SEEK_FROM_START) < 0) return Fail(RESULT_ACCESS_DENIED);
  }
}

}  // namespace vzn
