/*
 * Turns stored local times into UTC and stamps them on an open file, from three extended times or
 * one DOS stamp.
 */
#include "archive/file_times.h"

#include "fs/file_info.h"

namespace vzn {

bool DosTimeToUtc(uint32_t dosTime, FileTime& utc) {
  FileTime local;
  // The second conversion runs only once the first has filled local.
  return DosTimeToFileTime(dosTime, local) && LocalFileTimeToUtc(local, utc);
}

uint32_t SetDosFileTime(FileHandle file, uint32_t dosTime) {
  FileTime time;
  if (!DosTimeToUtc(dosTime, time)) return TIME_NOT_CONVERTIBLE;
  return SetFileTimes(file, &time, &time, &time);
}

// A time that does not convert is left as the file system set it.
static const FileTime* Utc(FileTime local, FileTime& utc) {
  // Points into the caller's variable, which must live until SetFileTimes returns; one failed
  // conversion does not hold back the other times.
  return LocalFileTimeToUtc(local, utc) ? &utc : nullptr;
}

void SetEntryTimes(FileHandle file, const EntryRecord& record, bool restoreExtendedTimes) {
  if (!restoreExtendedTimes || record.hasExtendedTimes == 0) {
    SetDosFileTime(file, record.dosTime);
    return;
  }
  FileTime creation, lastAccess, lastWrite;
  SetFileTimes(file, Utc(record.creationTime, creation), Utc(record.lastAccessTime, lastAccess),
               Utc(record.lastWriteTime, lastWrite));
}

}  // namespace vzn
