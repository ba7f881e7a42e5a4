// The system converts with the time zone's bias in force now, in both
// directions, so that the two conversions undo each other.
#include "sys/file_time_win32.h"

namespace vzn {

bool LocalFileTimeToUtc(FileTime local, FileTime& utc) {
  const FILETIME in = ToFiletime(local);
  FILETIME out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  utc = FromFiletime(out);
  return true;
}

bool UtcFileTimeToLocal(FileTime utc, FileTime& local) {
  const FILETIME in = ToFiletime(utc);
  FILETIME out;
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  local = FromFiletime(out);
  return true;
}

FileTime CurrentUtcFileTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FromFiletime(now);
}

}  // namespace vzn
