// Local time follows the time zone in force (TZ), with the daylight-saving
// rule of the date in question.
#include <time.h>

#include "sys/file_time.h"

namespace vzn {

bool LocalFileTimeToUtc(FileTime local, FileTime& utc) {
  SystemTime parts;
  if (!FileTimeToSystemTime(local, parts)) return false;
  struct tm broken = {};
  broken.tm_year = parts.year - 1900;
  broken.tm_mon = parts.month - 1;
  broken.tm_mday = parts.day;
  broken.tm_hour = parts.hour;
  broken.tm_min = parts.minute;
  broken.tm_sec = parts.second;
  broken.tm_isdst = -1;  // the zone's rule decides
  broken.tm_wday = -1;   // mktime sets it only when it succeeds
  const time_t seconds = mktime(&broken);
  if (broken.tm_wday < 0) return false;
  int64_t ignored;
  uint32_t nanoseconds;
  FileTimeToUnixTime(local, ignored, nanoseconds);
  return UnixTimeToFileTime(seconds, nanoseconds, utc);
}

bool UtcFileTimeToLocal(FileTime utc, FileTime& local) {
  int64_t seconds;
  uint32_t nanoseconds;
  FileTimeToUnixTime(utc, seconds, nanoseconds);
  const time_t when = seconds;
  struct tm broken;
  if (localtime_r(&when, &broken) == nullptr) return false;
  return UnixTimeToFileTime(seconds + broken.tm_gmtoff, nanoseconds, local);
}

FileTime CurrentUtcFileTime() {
  struct timespec now;
  FileTime time = 0;
  if (clock_gettime(CLOCK_REALTIME, &now) == 0)
    UnixTimeToFileTime(now.tv_sec, static_cast<uint32_t>(now.tv_nsec), time);
  return time;
}

}  // namespace vzn
