/*
 * Checks the conversions between FileTime, calendar fields, DOS stamps, Unix times and local time.
 * Most expectations are fixed values, shown as text through the Show helpers so that a failure
 * reads as a date; the calendar and the local-time conversion are also compared with independent
 * references, a day-by-day count and mktime. Tests that depend on a zone share the process-wide TZ
 * variable, so their fixture saves it before each test and restores it after.
 */
#include "sys/file_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vzn {
namespace {

constexpr FileTime kTicksPerSecond = 10000000;
// 864,000,000,000 ticks; the FileTime operand makes the product 64 bits wide.
constexpr FileTime kTicksPerDay = 86400 * kTicksPerSecond;
constexpr FileTime k1970 = 116444736000000000;  // 1970-01-01, as published for FILETIME
constexpr FileTime k1980 = 119600064000000000;  // 1980-01-01

std::string Show(const SystemTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u day %u", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.milliseconds, t.dayOfWeek);
  return text;
}

// A refused time becomes the text "invalid", so one string comparison covers both the result and
// the success flag.
std::string ShowFileTime(FileTime time) {
  SystemTime parts;
  return FileTimeToSystemTime(time, parts) ? Show(parts) : "invalid";
}

// Goes through FileTime to the calendar fields, so a wrong text can come from either conversion.
std::string ShowDos(uint32_t dosTime) {
  FileTime time;
  return DosTimeToFileTime(dosTime, time) ? ShowFileTime(time) : "invalid";
}

TEST(FileTimeTest, DosStampsReadAsTheirCalendarFields) {
  struct Case {
    uint32_t dosTime;
    const char* expected;
  };
  // The high word holds 7 bits of years since 1980, 4 of month and 5 of day; the low word holds 5
  // bits of hour, 6 of minute and 5 of seconds halved. So 0x3287 is 25, 4, 7, or 2005-04-07, and
  // 0x53C1 is 10, 30, 1, or 10:30:02.
  const Case cases[] = {
      {0x328753C1, "2005-04-07 10:30:02.000 day 4"},  // an entry's time in the installer's archive
      {0x00410000, "1980-02-01 00:00:00.000 day 5"},
      {0x00210000, "1980-01-01 00:00:00.000 day 2"},
      {0x285DBF7D, "2000-02-29 23:59:58.000 day 2"},  // a leap day of a century
      {0xFF9FBF7D, "2107-12-31 23:59:58.000 day 6"},  // the last DOS stamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.dosTime);
    EXPECT_EQ(ShowDos(c.dosTime), c.expected);
  }
}

TEST(FileTimeTest, InvalidDosFieldsAreRefused) {
  // A valid date for the last three cases, so that only the time field can be the reason for
  // refusal. The bit fields have room for such values: five bits of hour reach 31, and 30 in the
  // seconds field means 60.
  const uint32_t date = 0x3287u << 16;  // 7 April 2005
  const uint32_t invalid[] = {
      0x00000000,              // month 0, day 0
      0x01A10000,              // month 13
      0x00200000,              // day 0
      0x005E0000,              // 30 February 1980
      0x025D0000,              // 29 February 1981
      0x029F0000,              // 31 April 1981
      date | 24u << 11,        // hour 24
      date | 60u << 5,         // minute 60
      date | 30u,              // second 60
  };
  for (uint32_t dosTime : invalid) {
    SCOPED_TRACE(testing::Message() << std::hex << dosTime);
    FileTime time = 7;
    EXPECT_FALSE(DosTimeToFileTime(dosTime, time));
  }
}

TEST(FileTimeTest, KnownFileTimes) {
  FileTime time = 0;
  ASSERT_TRUE(DosTimeToFileTime(0x00210000, time));
  EXPECT_EQ(time, k1980);
  EXPECT_EQ(ShowFileTime(0), "1601-01-01 00:00:00.000 day 1");
  // 12345678 ticks are 1.2345678 seconds; the milliseconds are cut to 234, not rounded to 235.
  EXPECT_EQ(ShowFileTime(k1970 + 12345678), "1970-01-01 00:00:01.234 day 4");
  // The largest time accepted; one tick more sets the top bit and is refused.
  EXPECT_EQ(ShowFileTime(0x7FFFFFFFFFFFFFFF), "30828-09-14 02:48:05.477 day 4");
  EXPECT_EQ(ShowFileTime(0x8000000000000000), "invalid");
}

// The calendar arithmetic against a plain count of days, over eight centuries
// with their leap-year exceptions.
TEST(FileTimeTest, CalendarAgreesWithCountingDays) {
  // 1 January 1601 was a Monday, and weekdays count from Sunday as 0.
  unsigned year = 1601, month = 1, day = 1, weekday = 1;
  for (FileTime days = 0; year < 2401; ++days) {
    SystemTime parts;
    // The last tick of the day: rounding up anywhere would show the next date, and the hour must
    // still be 23.
    ASSERT_TRUE(FileTimeToSystemTime(days * kTicksPerDay + kTicksPerDay - 1, parts));
    ASSERT_EQ(parts.year, year);
    ASSERT_EQ(parts.month, month);
    ASSERT_EQ(parts.day, day);
    ASSERT_EQ(parts.dayOfWeek, weekday);
    ASSERT_EQ(parts.hour, 23);
    // By this rule 1700 has 28 days in February and 2000 has 29.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const unsigned lengths[] = {31, leap ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    weekday = (weekday + 1) % 7;
    // Moves the plain count on by one day: after 28 February 1700, day 29 exceeds 28 and becomes 1
    // March; after 31 December the month passes 12 and the year advances.
    if (++day > lengths[month - 1]) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

TEST(FileTimeTest, DosRoundTripsAndRange) {
  for (uint32_t dosTime : {0x328753C1u, 0x00410000u, 0x00210000u, 0xFF9FBF7Du, 0x285DBF7Du}) {
    FileTime time;
    uint32_t back = 0;
    ASSERT_TRUE(DosTimeToFileTime(dosTime, time));
    ASSERT_TRUE(FileTimeToDosTime(time, back));
    EXPECT_EQ(back, dosTime);
  }
  FileTime time;
  ASSERT_TRUE(DosTimeToFileTime(0x328753C1, time));
  uint32_t dosTime = 0;
  // Adds 1.9999999 seconds, the last tick before the next stamp, as DOS stamps step by two
  // seconds.
  ASSERT_TRUE(FileTimeToDosTime(time + kTicksPerSecond + 9999999, dosTime));
  EXPECT_EQ(dosTime, 0x328753C1u) << "odd seconds and fractions round down";
  EXPECT_FALSE(FileTimeToDosTime(k1980 - 1, dosTime)) << "before 1980";
  ASSERT_TRUE(DosTimeToFileTime(0xFF9FBF7D, time));
  // Two seconds after 2107-12-31 23:59:58 is the year 2108, which is 128 years after 1980 and no
  // longer fits seven bits.
  EXPECT_FALSE(FileTimeToDosTime(time + 2 * kTicksPerSecond, dosTime)) << "after 2107";
}

TEST(FileTimeTest, UnixTimes) {
  FileTime time = 0;
  ASSERT_TRUE(UnixTimeToFileTime(0, 0, time));
  EXPECT_EQ(time, k1970);
  // The seconds from 1601 to 1970 are k1970 / 10000000 = 11644473600, so this lands exactly on
  // tick 0.
  ASSERT_TRUE(UnixTimeToFileTime(-11644473600, 0, time));
  EXPECT_EQ(time, 0u);
  // One nanosecond before 1601: the fraction must not lift the time back into range.
  EXPECT_FALSE(UnixTimeToFileTime(-11644473601, 999999999, time));
  // The fraction must stay below one whole second.
  EXPECT_FALSE(UnixTimeToFileTime(0, 1000000000, time));
  // Seconds are multiplied by ten million to give ticks, so a huge count must be refused, not
  // allowed to overflow.
  EXPECT_FALSE(UnixTimeToFileTime(INT64_MAX, 0, time));
  // One second is 10000000 ticks and 123456789 ns are 1234567 ticks with 89 ns dropped; the way
  // back therefore gives 123456700 ns.
  ASSERT_TRUE(UnixTimeToFileTime(1, 123456789, time));
  EXPECT_EQ(time, k1970 + 11234567) << "whole 100-ns ticks";
  int64_t seconds = 0;
  uint32_t nanoseconds = 0;
  FileTimeToUnixTime(time, seconds, nanoseconds);
  EXPECT_EQ(seconds, 1);
  EXPECT_EQ(nanoseconds, 123456700u);
  FileTimeToUnixTime(0, seconds, nanoseconds);
  EXPECT_EQ(seconds, -11644473600);
}

TEST(FileTimeTest, CurrentTimeIsNow) {
  const FileTime before = k1970 + static_cast<FileTime>(std::time(nullptr)) * kTicksPerSecond;
  const FileTime now = CurrentUtcFileTime();
  // std::time drops the fraction of the second, so the upper bound is one second later.
  const FileTime after = k1970 + static_cast<FileTime>(std::time(nullptr) + 1) * kTicksPerSecond;
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(FileTimeTest, LocalAndUtcUndoEachOther) {
  FileTime utc;
  ASSERT_TRUE(DosTimeToFileTime(0x328753C1, utc));
  FileTime local = 0;
  FileTime back = 0;
  // The added ticks are a fraction of a second, which must survive both directions in whatever
  // zone the run has.
  ASSERT_TRUE(UtcFileTimeToLocal(utc + 1234567, local));
  ASSERT_TRUE(LocalFileTimeToUtc(local, back));
  EXPECT_EQ(back, utc + 1234567);
}

#ifndef _WIN32
// Sets the time zone for one test and restores the one in force.
class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Kept apart from the value because an unset TZ means the system's zone, while an empty one
    // does not.
    hadZone_ = zone != nullptr;
    if (hadZone_) savedZone_ = zone;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", savedZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Use(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library read the changed TZ; without it some conversions could go on using the
    // former zone.
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string savedZone_;
};

// The offset of the date in question applies: summer time in April, standard
// time in January.
TEST_F(TimeZoneTest, OffsetFollowsTheZoneRuleOfTheDate) {
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    uint32_t utcDos;
    uint32_t localDos;
  };
  const Case cases[] = {
      {0x328743C1, 0x328753C1},  // 7 April 2005 08:30:02 UTC is 10:30:02 local
      {0x32274BC1, 0x322753C1},  // 7 January 2005 09:30:02 UTC is 10:30:02 local
  };
  for (const Case& c : cases) {
    FileTime utc, local, expected, back;
    ASSERT_TRUE(DosTimeToFileTime(c.utcDos, utc));
    ASSERT_TRUE(DosTimeToFileTime(c.localDos, expected));
    ASSERT_TRUE(UtcFileTimeToLocal(utc + 42, local));
    EXPECT_EQ(local, expected + 42);
    ASSERT_TRUE(LocalFileTimeToUtc(expected + 42, back));
    EXPECT_EQ(back, utc + 42);
  }
}

// Every local time converts as mktime converts it: beside and inside the
// hour that a change of offset skips or repeats, in both hemispheres, with
// half-hour offsets, in a zone that skipped a whole day and in zones read
// from the system's files, and at year ends and leap days. mktime runs just
// before, so where a repeated hour leaves it a choice, both start alike.
TEST_F(TimeZoneTest, LocalToUtcAgreesWithMktime) {
  // In these strings the sign counts westward, so "NZST-12" is twelve hours ahead of UTC. The last
  // three names are looked up in the system's zone files.
  const char* const zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                               "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3",
                               "UTC0", "Pacific/Apia", "Europe/Berlin", "America/Sao_Paulo"};
  struct Date {
    int year, month, day, hour, minute, second;
  };
  // In the first zone, 02:30 on 31 March 2024 does not exist and 02:30 on 27 October happens
  // twice.
  const Date dates[] = {
      {2024, 3, 31, 1, 59, 59},  {2024, 3, 31, 2, 30, 0},  {2024, 3, 31, 3, 0, 0},  // Europe, spring
      {2024, 10, 27, 1, 59, 59}, {2024, 10, 27, 2, 30, 0}, {2024, 10, 27, 3, 0, 0}, // Europe, autumn
      {2024, 3, 10, 2, 30, 0},   {2024, 11, 3, 1, 30, 0},  {2024, 11, 3, 2, 0, 0},  // America
      {2024, 10, 6, 2, 15, 0},   {2024, 4, 7, 1, 45, 0},                            // half hours
      {2024, 9, 29, 2, 30, 0},   {2024, 4, 7, 2, 30, 0},                            // New Zealand
      {2011, 12, 29, 23, 59, 59}, {2011, 12, 30, 12, 0, 0}, {2011, 12, 31, 0, 0, 0}, // a day skipped
      {2018, 11, 4, 0, 30, 0},   {2019, 2, 16, 23, 30, 0},                          // at midnight
      {2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0},   {1999, 12, 31, 23, 59, 58},
      {2024, 2, 29, 12, 0, 0},   {2000, 2, 29, 0, 0, 1},   {2100, 2, 28, 23, 59, 59},
      {2100, 3, 1, 0, 0, 0},     {1980, 1, 1, 0, 0, 0},    {2107, 12, 31, 23, 59, 58},
      {1969, 12, 31, 23, 59, 59}, {1916, 4, 30, 23, 30, 0}, {2024, 7, 15, 12, 0, 0},
  };
  for (const char* zone : zones) {
    Use(zone);
    for (const Date& d : dates) {
      struct tm wanted = {};
      wanted.tm_year = d.year - 1900;
      wanted.tm_mon = d.month - 1;
      wanted.tm_mday = d.day;
      wanted.tm_hour = d.hour;
      wanted.tm_min = d.minute;
      wanted.tm_sec = d.second;
      // timegm and mktime both rewrite the structure they are given, so each gets its own copy.
      struct tm asUtc = wanted;
      FileTime local, utc, expected;
      // Reading the fields as UTC gives the local clock reading as a plain FileTime, the form
      // LocalFileTimeToUtc takes.
      ASSERT_TRUE(UnixTimeToFileTime(timegm(&asUtc), 4200, local));
      struct tm reference = wanted;
      // Leaves it to mktime to find out whether summer time applies; the zero from the initialiser
      // would claim standard time and shift summer dates.
      reference.tm_isdst = -1;
      // A result of -1 is not treated as an error: in UTC0 it is the right answer for 1969-12-31
      // 23:59:59.
      ASSERT_TRUE(UnixTimeToFileTime(mktime(&reference), 4200, expected));
      ASSERT_TRUE(LocalFileTimeToUtc(local, utc));
      EXPECT_EQ(ShowFileTime(utc), ShowFileTime(expected)) << zone << " " << ShowFileTime(local);
    }
  }
}

TEST_F(TimeZoneTest, UtcZoneChangesNothing) {
  Use("UTC0");
  FileTime out = 0;
  // Tick 0 is the lowest value there is, so a zero offset must not push it out of range.
  for (FileTime time : {FileTime{0}, k1970, k1980 + 5}) {
    ASSERT_TRUE(UtcFileTimeToLocal(time, out));
    EXPECT_EQ(out, time);
    ASSERT_TRUE(LocalFileTimeToUtc(time, out));
    EXPECT_EQ(out, time);
  }
}
#endif

}  // namespace
}  // namespace vzn
