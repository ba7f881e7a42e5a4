#pragma once
// Time stamps as the archive stores them: FILETIME values (100-ns intervals
// since 1601-01-01) and DOS date/time words (date in the high 16 bits).
#include <cstdint>

namespace vzn {

using FileTime = uint64_t;

// A broken-down time, as the run log records it.
struct SystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// No time zone takes part in these two. A DOS stamp holds the years 1980 to
// 2107 and even seconds: FileTimeToDosTime rounds odd seconds down.
bool DosTimeToFileTime(uint32_t dosTime, FileTime& out);
bool FileTimeToDosTime(FileTime time, uint32_t& out);
// Conversions between the local time zone and UTC.
bool LocalFileTimeToUtc(FileTime local, FileTime& utc);
bool UtcFileTimeToLocal(FileTime utc, FileTime& local);
FileTime CurrentUtcFileTime();
// dayOfWeek counts from Sunday (0). False for times of 2^63 and more.
bool FileTimeToSystemTime(FileTime time, SystemTime& out);

// The stamps of POSIX systems: seconds and nanoseconds since 1970-01-01 UTC.
// False for a time before 1601.
bool UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds, FileTime& out);
void FileTimeToUnixTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds);

}  // namespace vzn
