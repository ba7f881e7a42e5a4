#include "archive/overwrite_decision.h"

#include <cstring>

#include "archive/block_header.h"
#include "archive/file_times.h"
#include "fs/file_info.h"
#include "sys/result_code.h"

namespace vzn {

// What a file's stamp counts as when it has no DOS form: 1 February 1980.
constexpr uint32_t EARLIEST_DOS_STAMP = 0x00410000;

// A directory entry, or a path with no file, extracts only when missing
// files count (overwrite mode 1). A link at path is something existing, its
// own time the one compared, whether or not it leads anywhere.
bool NewerThanExisting(const EntryRecord& record, const char* path, const ExtractOptions& options) {
  const bool missingExtracts = options.overwriteMode == OVERWRITE_MISSING_OR_OLDER;
  FindData existing;
  if (record.blockType == BLOCK_DIRECTORY || !GetFindDataOfItself(path, existing) ||
      (existing.attributes & ATTRIBUTE_DIRECTORY) != 0)
    return missingExtracts;
  if (options.restoreExtendedTimes != 0 && record.hasExtendedTimes != 0) {
    FileTime written;
    return LocalFileTimeToUtc(record.lastWriteTime, written) && written > existing.lastWriteTime;
  }
  FileTime local;
  uint32_t stamp;
  if (!UtcFileTimeToLocal(existing.lastWriteTime, local) || !FileTimeToDosTime(local, stamp))
    stamp = EARLIEST_DOS_STAMP;
  return static_cast<int32_t>(record.dosTime) > static_cast<int32_t>(stamp);
}

// The incoming entry in the shape of the existing file's record.
static FindData IncomingFindData(const EntryRecord& record) {
  FindData incoming{};
  incoming.attributes = record.attributes;
  FileTime time = 0;
  DosTimeToUtc(record.dosTime, time);
  incoming.creationTime = incoming.lastAccessTime = incoming.lastWriteTime = time;
  incoming.sizeLow = static_cast<uint32_t>(record.unpackedSize);
  std::strncpy(incoming.fileName, record.name, sizeof incoming.fileName - 1);
  return incoming;
}

// Answer 3 renames: the path becomes the text that the callback left in
// the existing file's record. A link counts as existing, dangling or not. A
// read-only file needs no attribute change here: the new file takes its
// name, and a link's target is never touched.
int AskOverwrite(const EntryRecord& record, char* path, const ExtractOptions& options,
                 const ExtractCallbacks& callbacks) {
  FindData existing;
  const CallbackSlot<OverwriteFunction>& slot = callbacks.onOverwrite;
  // Without someone to ask, what is there does not matter: no look at it.
  if (slot.function == nullptr || !GetFindDataOfItself(path, existing)) return OVERWRITE_ANSWER_REPLACE;
  int answer = OVERWRITE_ANSWER_REPLACE;
  if (options.overwriteWithoutAsking == 0 && record.blockType != BLOCK_DIRECTORY) {
    const FindData incoming = IncomingFindData(record);
    answer = slot.function(slot.user, &existing, &incoming);
  }
  if (answer == OVERWRITE_ANSWER_RENAME) {
    existing.fileName[sizeof existing.fileName - 1] = '\0';
    std::memcpy(path, existing.fileName, std::strlen(existing.fileName) + 1);
  }
  return answer;
}

}  // namespace vzn
