/*
 * Shifts the UTC stamp to local time, splits it into calendar fields and prints them; a failure at
 * either step ends in Fail, which leaves an empty string.
 */
#include <cstdio>

#include "sys/date_format.h"

namespace vzn {

namespace {

bool LocalParts(FileTime utc, SystemTime& parts) {
  FileTime local;
  return UtcFileTimeToLocal(utc, local) && FileTimeToSystemTime(local, parts);
}

// snprintf returns the length the whole text needs, without its terminator: a date of 10
// characters fits a capacity of 11, while at 10 it is cut.
bool Fits(int length, size_t capacity) { return length > 0 && static_cast<size_t>(length) < capacity; }

bool Fail(char* out, size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  return false;
}

}  // namespace

bool FormatLocalDate(FileTime utc, char* out, size_t capacity) {
  SystemTime t;
  if (!LocalParts(utc, t)) return Fail(out, capacity);
  const int length = std::snprintf(out, capacity, "%04u-%02u-%02u", t.year, t.month, t.day);
  return Fits(length, capacity) || Fail(out, capacity);
}

bool FormatLocalTime(FileTime utc, bool /*force24Hours*/, char* out, size_t capacity) {
  SystemTime t;
  if (!LocalParts(utc, t)) return Fail(out, capacity);
  const int length = std::snprintf(out, capacity, "%02u:%02u:%02u", t.hour, t.minute, t.second);
  return Fits(length, capacity) || Fail(out, capacity);
}

}  // namespace vzn
