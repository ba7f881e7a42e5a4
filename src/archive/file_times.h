#pragma once
// The times of extracted files: entries store local times, files take UTC.
#include <cstdint>

#include "archive/entry_record.h"
#include "fs/file.h"
#include "sys/file_time.h"

namespace vzn {

// A time that cannot be converted gives this in place of a platform error.
constexpr uint32_t TIME_NOT_CONVERTIBLE = 87;

// A DOS date and time in local time as a UTC file time.
bool DosTimeToUtc(uint32_t dosTime, FileTime& utc);
// All three times of an open file from a DOS stamp in local time; 0 or the
// platform's error code.
uint32_t SetDosFileTime(FileHandle file, uint32_t dosTime);
// The three extended times when asked for and present, else the DOS stamp.
// Failures are of no consequence to the entry and are not reported.
void SetEntryTimes(FileHandle file, const EntryRecord& record, bool restoreExtendedTimes);

}  // namespace vzn
