/*
 * Formats texts with the fixed inserts "one", "two" and "3" and checks which marks are replaced,
 * which stay, and where the result is cut.
 */
#include "shell/message_inserts.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

std::string Format(const char* format, size_t capacity = 256) {
  const char* const inserts[] = {"one", "two", "3"};
  char out[256];
  FormatInserts(out, capacity, format, inserts, 3);
  return out;
}

TEST(MessageInsertsTest, NumberedInsertsAndTheirFormatsAreReplaced) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%1, %2", "one, two"},
      {"%3!d! bytes\r\non %1", "3 bytes\r\non one"},
      {"%2%1%2", "twoonetwo"},
      {"100%% of %1", "100% of one"},
      // Payload texts: what names no insert stays as it is.
      {"%4 %9 %0 %x %", "%4 %9 %0 %x %"},
      {"%1!d without its end", "one!d without its end"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format), c.expected) << c.format;
}

TEST(MessageInsertsTest, TheResultIsCutToTheBuffer) {
  // One of the 6 bytes goes to the terminator, so five characters of "one two" remain; a capacity
  // of 1 has room for the terminator alone.
  EXPECT_EQ(Format("%1 %2", 6), "one t");
  EXPECT_EQ(Format("abc", 1), "");
}

}  // namespace
}  // namespace vzn
