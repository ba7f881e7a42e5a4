/*
 * Splits the stamp into local calendar fields, then has the system write them in the user's
 * format. A failed conversion counts as 0 characters written, which is also what the system's
 * formatters return on failure, so Done handles both alike.
 */
#include <windows.h>

#include "sys/date_format.h"

namespace vzn {

namespace {

// The offset applied is the one in force now, not the one of the stamp's date: with daylight
// saving, a July stamp formatted in January gets the winter offset.
bool LocalSystemTime(FileTime utc, SYSTEMTIME& out) {
  FILETIME universal, local;
  universal.dwLowDateTime = static_cast<DWORD>(utc);
  universal.dwHighDateTime = static_cast<DWORD>(utc >> 32);
  return FileTimeToLocalFileTime(&universal, &local) && FileTimeToSystemTime(&local, &out);
}

// Clamped, since a plain cast could make a huge capacity negative.
int BufferSize(size_t capacity) { return capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(capacity); }

bool Done(int written, char* out, size_t capacity) {
  if (written > 0) return true;
  if (capacity > 0) out[0] = '\0';
  return false;
}

}  // namespace

bool FormatLocalDate(FileTime utc, char* out, size_t capacity) {
  SYSTEMTIME local;
  const int written = LocalSystemTime(utc, local)
                          ? GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, out,
                                           BufferSize(capacity))
                          : 0;
  return Done(written, out, capacity);
}

bool FormatLocalTime(FileTime utc, bool force24Hours, char* out, size_t capacity) {
  SYSTEMTIME local;
  const DWORD flags = force24Hours ? TIME_FORCE24HOURFORMAT : 0;
  const int written = LocalSystemTime(utc, local)
                          ? GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &local, nullptr, out,
                                           BufferSize(capacity))
                          : 0;
  return Done(written, out, capacity);
}

}  // namespace vzn
