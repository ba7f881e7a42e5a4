// Local time follows the time zone in force (TZ), with the daylight-saving
// rule of the date in question.
#include <time.h>

#include "sys/file_time.h"

namespace vzn {
namespace {

// Further than any zone's offset has ever jumped (a day skipped, plus a
// change of its own).
constexpr time_t kOffsetJumpReach = 30 * 3600;

bool OffsetAt(time_t when, long& offset) {
  struct tm broken;
  if (localtime_r(&when, &broken) == nullptr) return false;
  offset = broken.tm_gmtoff;
  return true;
}

bool SameFields(const struct tm& a, const struct tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
         a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

// mktime reads the zone's file again at every call (a system call per
// extracted file); localtime_r only at its first. Where one offset holds
// further around the answer than any jump of the offset, the local time has
// that one answer, which mktime finds too. Near a change (an hour repeated
// or skipped) this declines, and mktime decides as it always has.
bool SteadyLocalToUtc(const struct tm& wanted, int64_t localSeconds, time_t& utc) {
  long offset, before, after;
  if (!OffsetAt(static_cast<time_t>(localSeconds), offset)) return false;
  const time_t candidate = static_cast<time_t>(localSeconds - offset);
  struct tm found;
  if (localtime_r(&candidate, &found) == nullptr || !SameFields(found, wanted) || found.tm_gmtoff != offset ||
      !OffsetAt(candidate - kOffsetJumpReach, before) || before != offset ||
      !OffsetAt(candidate + kOffsetJumpReach, after) || after != offset)
    return false;
  utc = candidate;
  return true;
}

}  // namespace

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
  int64_t localSeconds;
  uint32_t nanoseconds;
  FileTimeToUnixTime(local, localSeconds, nanoseconds);
  time_t seconds;
  if (!SteadyLocalToUtc(broken, localSeconds, seconds)) {
    broken.tm_isdst = -1;  // the zone's rule decides
    broken.tm_wday = -1;   // mktime sets it only when it succeeds
    seconds = mktime(&broken);
    if (broken.tm_wday < 0) return false;
  }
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
