/*
 * Checks that a FileTime is written as local date and time text. One test pins the zone through
 * the process-wide TZ variable and puts it back afterwards. The other runs in whatever zone and
 * locale it finds, so it asks only for the year and for an emptied buffer on failure.
 */
#include "sys/date_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace vzn {
namespace {

// In 100-ns ticks since 1601; in UTC this is 2022-06-18 04:26:40.
constexpr FileTime NOON_2022 = 133000000000000000ull;

#ifndef _WIN32
// Without locale data the forms are fixed; the time zone is the process's.
TEST(DateFormatTest, PosixWritesFixedFormsInLocalTime) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; later only its nullness counts.
  const std::string original = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  char date[100], time[100];
  EXPECT_TRUE(FormatLocalDate(NOON_2022, date, sizeof date));
  EXPECT_TRUE(FormatLocalTime(NOON_2022, false, time, sizeof time));
  EXPECT_STREQ(date, "2022-06-18");
  EXPECT_STREQ(time, "04:26:40");
  setenv("TZ", "XYZ-3", 1);  // three hours east of UTC
  tzset();
  EXPECT_TRUE(FormatLocalTime(NOON_2022, true, time, sizeof time));
  EXPECT_STREQ(time, "07:26:40");
  if (saved != nullptr)
    setenv("TZ", original.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
#endif

TEST(DateFormatTest, TextsThatDoNotFitLeaveTheBufferEmpty) {
  char text[4] = "old";
  EXPECT_FALSE(FormatLocalDate(NOON_2022, text, sizeof text));
  EXPECT_STREQ(text, "");
  std::strcpy(text, "old");
  EXPECT_FALSE(FormatLocalTime(NOON_2022, true, text, sizeof text));
  EXPECT_STREQ(text, "");
  char wide[100];
  EXPECT_TRUE(FormatLocalDate(NOON_2022, wide, sizeof wide));
  EXPECT_NE(std::string(wide).find("2022"), std::string::npos) << wide;
}

}  // namespace
}  // namespace vzn
