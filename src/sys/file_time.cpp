// Calendar arithmetic on time stamps, alike on every system; no time zone
// takes part here.
#include "sys/file_time.h"

#include "sys/wide_division.h"

namespace vzn {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSecondsPerDay = 86400;
constexpr int64_t kUnixEpochSeconds = 11644473600;  // from 1601-01-01 to 1970-01-01
static_assert(kUnixEpochSeconds == 134774 * static_cast<int64_t>(kSecondsPerDay),
              "369 years with 89 leap days");
// The calendar below counts in 400-year eras that begin on 1 March of year 0,
// so that a leap day always ends its year; 1601-01-01 is this day of the count.
// Days and years of every time stamp fit 32 bits (the last one, 2^63 - 1
// ticks, is some 10.7 million days on), and 32-bit arithmetic keeps the
// 64-bit division helpers out of 32-bit programs.
constexpr int32_t kDay1601 = 584694;
constexpr int32_t kDaysPerEra = 146097;

struct CalendarDate {
  int32_t year;
  unsigned month;
  unsigned day;
};

// Days from 1601-01-01 to a Gregorian date of that year or later.
static int32_t DaysSince1601(int32_t year, unsigned month, unsigned day) {
  if (month <= 2) --year;
  const int32_t era = year / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + static_cast<int32_t>(dayOfEra) - kDay1601;
}

static CalendarDate DateOfDay(int32_t daysSince1601) {
  const int32_t count = daysSince1601 + kDay1601;
  const int32_t era = count / kDaysPerEra;
  const auto dayOfEra = static_cast<unsigned>(count - era * kDaysPerEra);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return {era * 400 + static_cast<int32_t>(yearOfEra) + (month <= 2 ? 1 : 0), month,
          dayOfYear - (153 * monthFromMarch + 2) / 5 + 1};
}

static unsigned DaysInMonth(int32_t year, unsigned month) {
  constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  static_assert(sizeof kDays == 12, "twelve months");
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool DosTimeToFileTime(uint32_t dosTime, FileTime& out) {
  const uint32_t date = dosTime >> 16;
  const int32_t year = 1980 + static_cast<int32_t>(date >> 9);
  const unsigned month = date >> 5 & 0xF;
  const unsigned day = date & 0x1F;
  const unsigned hour = dosTime >> 11 & 0x1F;
  const unsigned minute = dosTime >> 5 & 0x3F;
  const unsigned second = (dosTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  const auto days = static_cast<uint64_t>(DaysSince1601(year, month, day));
  out = (days * kSecondsPerDay + hour * 3600u + minute * 60u + second) * kTicksPerSecond;
  return true;
}

bool FileTimeToDosTime(FileTime time, uint32_t& out) {
  SystemTime parts;
  if (!FileTimeToSystemTime(time, parts) || parts.year < 1980 || parts.year > 2107) return false;
  const uint32_t date =
      static_cast<uint32_t>(parts.year - 1980) << 9 | parts.month << 5 | parts.day;
  out = date << 16 | parts.hour << 11 | parts.minute << 5 | parts.second / 2u;
  return true;
}

bool FileTimeToSystemTime(FileTime time, SystemTime& out) {
  if (time >> 63 != 0) return false;
  const uint64_t seconds = DivideUnsigned64(time, kTicksPerSecond);
  const uint64_t wholeDays = DivideUnsigned64(seconds, kSecondsPerDay);
  const auto days = static_cast<int32_t>(wholeDays);
  // Both remainders are below 2^32 and so taken in 32 bits: 64-bit ones would
  // bring a second division helper into 32-bit programs.
  const uint32_t secondOfDay =
      static_cast<uint32_t>(seconds) - static_cast<uint32_t>(wholeDays) * static_cast<uint32_t>(kSecondsPerDay);
  const uint32_t tickOfSecond =
      static_cast<uint32_t>(time) - static_cast<uint32_t>(seconds) * static_cast<uint32_t>(kTicksPerSecond);
  const CalendarDate date = DateOfDay(days);
  out.year = static_cast<uint16_t>(date.year);
  out.month = static_cast<uint16_t>(date.month);
  out.dayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.day = static_cast<uint16_t>(date.day);
  out.hour = static_cast<uint16_t>(secondOfDay / 3600);
  out.minute = static_cast<uint16_t>(secondOfDay / 60 % 60);
  out.second = static_cast<uint16_t>(secondOfDay % 60);
  out.milliseconds = static_cast<uint16_t>(tickOfSecond / 10000);
  return true;
}

bool UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds, FileTime& out) {
  constexpr int64_t kLastSecond = static_cast<int64_t>(UINT64_MAX / kTicksPerSecond) - 1;
  if (seconds < -kUnixEpochSeconds || seconds > kLastSecond - kUnixEpochSeconds ||
      nanoseconds >= 1000000000u)
    return false;
  out = static_cast<uint64_t>(seconds + kUnixEpochSeconds) * kTicksPerSecond + nanoseconds / 100;
  return true;
}

void FileTimeToUnixTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds) {
  seconds = static_cast<int64_t>(time / kTicksPerSecond) - kUnixEpochSeconds;
  nanoseconds = static_cast<uint32_t>(time % kTicksPerSecond) * 100;
}

}  // namespace vzn
