// Finds the archive header block inside a larger file (an installer carries
// its archive behind the program image). All sizes here come from the file
// and are checked before use.
#include <cstdlib>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "sys/result_code.h"

namespace vzn {

// A magic closer to the end than this is no candidate.
constexpr uint32_t SCAN_TAIL = 18;

// The first block start whose magic sits at offset 7 or later, whose type is
// the archive header's, whose size covers the magic and stays inside the
// scanned bytes, and whose check matches; -1 when there is none.
static int64_t FindArchiveHeader(const uint8_t* bytes, uint32_t count) {
  if (count < SCAN_TAIL) return -1;
  const uint32_t last = count - SCAN_TAIL;
  for (uint32_t i = ARCHIVE_MAGIC_OFFSET; i <= last; ++i) {
    const void* dash = std::memchr(bytes + i, ARCHIVE_MAGIC[0], last - i + 1);
    if (dash == nullptr) break;
    i = static_cast<uint32_t>(static_cast<const uint8_t*>(dash) - bytes);
    if (std::memcmp(bytes + i, ARCHIVE_MAGIC, ARCHIVE_MAGIC_SIZE) != 0) continue;
    const uint32_t start = i - ARCHIVE_MAGIC_OFFSET;
    const uint8_t* block = bytes + start;
    const uint32_t size = BlockSize(block);
    if (BlockType(block) == BLOCK_ARCHIVE_HEADER && size >= ARCHIVE_HEADER_MIN_SIZE &&
        size <= count - start && HeaderCheckMatches(block, size))
      return start;
  }
  return -1;
}

void ArchiveReader::TakeArchiveHeader(const uint8_t* block, int64_t offset) {
  archiveOffset = offset;
  archiveHeaderSize = BlockSize(block);
  const uint16_t flags = BlockFlags(block);
  encryptedHeaders = (flags & ARCHIVE_ENCRYPTED_HEADERS) != 0;
  solid = (flags & ARCHIVE_SOLID) != 0;
  multiVolume = (flags & ARCHIVE_MULTI_VOLUME) != 0;
  lastVolume = (flags & ARCHIVE_LAST_VOLUME) != 0;
  hasArchiveComment = (flags & ARCHIVE_HAS_COMMENT) != 0;
  signedArchive = (flags & ARCHIVE_SIGNED) != 0;
}

// The archive header's block start, -1 when there is none, or -2 when the
// bytes could not be read (result code set).
int64_t ArchiveReader::ScanForArchiveHeader(FileHandle file) {
  const int64_t fileLength = GetFileLength(file);
  if (fileLength < 0) {
    Fail(RESULT_ACCESS_DENIED);
    return -2;
  }
  const uint32_t count = static_cast<uint32_t>(fileLength < ARCHIVE_SCAN_LIMIT ? fileLength : ARCHIVE_SCAN_LIMIT);
  uint8_t* scan = static_cast<uint8_t*>(std::malloc(count + 1));
  if (scan == nullptr) {
    Fail(RESULT_OUT_OF_MEMORY);
    return -2;
  }
  const int64_t got = ReadBytes(file, scan, count);
  const int64_t offset = got >= 0 ? FindArchiveHeader(scan, static_cast<uint32_t>(got)) : -2;
  if (offset >= 0) TakeArchiveHeader(scan + offset, offset);
  std::free(scan);
  if (got < 0) Fail(RESULT_ACCESS_DENIED);
  return offset;
}

bool ArchiveReader::LocateArchive(FileHandle file) {
  const int64_t resume = TellPosition(file);
  if (SeekTo(file, 0, SEEK_FROM_START) < 0) return Fail(RESULT_ACCESS_DENIED);
  const int64_t offset = ScanForArchiveHeader(file);
  SeekTo(file, resume, SEEK_FROM_START);
  if (offset < 0) return false;  // without a result code the caller reports 9977
  // With encrypted headers this may already ask for the directory password.
  if (hasArchiveComment)
    archiveHeaderSize += ReadCommentBlockIn(file, archiveOffset + archiveHeaderSize, nullptr);
  return true;
}

}  // namespace vzn
