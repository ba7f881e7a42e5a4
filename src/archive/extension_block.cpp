// Extension blocks ('I') chained behind an entry block. All sizes here come
// from the file and are checked before use.
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "sys/file_time.h"
#include "sys/result_code.h"

namespace vzn {

// Creation, last access and last write time, UTC, in this order.
constexpr uint32_t EXTENDED_TIMES = EXTENSION_TAG_OFFSET + EXTENSION_TAG_SIZE;
constexpr uint32_t EXTENDED_TIMES_END = EXTENDED_TIMES + 3 * sizeof(FileTime);
static_assert(EXTENDED_TIMES == 11 && EXTENDED_TIMES_END == 35, "three FILETIMEs after the tag");

static bool HasTag(const uint8_t* block, const char* tag) {
  return std::memcmp(block + EXTENSION_TAG_OFFSET, tag, EXTENSION_TAG_SIZE) == 0;
}

// A time that cannot be converted is kept as stored.
static FileTime LocalTimeAt(const uint8_t* bytes) {
  const FileTime utc = LoadField64(bytes);
  FileTime local;
  return UtcFileTimeToLocal(utc, local) ? local : utc;
}

// A later block of the same kind replaces the times of an earlier one; the
// positions keep the first. A block without room for a tag has none.
bool ArchiveReader::ReadExtensionBlock(EntryRecord& record, int64_t position) {
  const uint8_t* block = headerBuffer;
  const uint32_t size = BlockSize(block);
  if (size < EXTENSION_TAG_OFFSET + EXTENSION_TAG_SIZE) return true;
  if (HasTag(block, TAG_EXTENDED_TIMES)) {
    if (size < EXTENDED_TIMES_END) return Fail(RESULT_INVALID_DATA);
    record.creationTime = LocalTimeAt(block + EXTENDED_TIMES);
    record.lastAccessTime = LocalTimeAt(block + EXTENDED_TIMES + sizeof(FileTime));
    record.lastWriteTime = LocalTimeAt(block + EXTENDED_TIMES + 2 * sizeof(FileTime));
    record.hasExtendedTimes = 1;
  } else if (HasTag(block, TAG_DS_BLOCK)) {
    if (record.dsBlockPosition < 0) record.dsBlockPosition = position;
  } else if (HasTag(block, TAG_LA_BLOCK)) {
    if (record.laBlockPosition < 0) record.laBlockPosition = position;
  }
  return true;
}

}  // namespace vzn
