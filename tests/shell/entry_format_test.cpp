/*
 * Checks that a text is formatted only when its printf conversions fit a string of argument kinds,
 * one letter per argument: u for a number, s for a text.
 */
#include "shell/entry_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vzn {
namespace {

TEST(ConversionsMatch, ComparesTheConversionsWithTheArgumentKinds) {
  // Width, precision and a minus sign are accepted and %% takes no argument; a star, a length
  // letter or %x makes a mismatch.
  const struct {
    const char* format;
    const char* kinds;
    bool matches;
  } cases[] = {
      {"plain", "", true},
      {"100%%", "", true},
      {"%s", "s", true},
      {"Fehler (%u) in %s.", "us", true},
      {"Error %d in %s", "us", true},
      {"%i %-20s", "us", true},
      {"%5.3s", "s", true},
      {"%%s", "s", false},
      {"%s %s", "s", false},
      {"%s", "ss", false},
      {"in %s (%u)", "us", false},
      {"%n", "", false},
      {"%*s", "s", false},
      {"%ls", "s", false},
      {"%x", "u", false},
      {"ends in %", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ConversionsMatch(c.format, c.kinds), c.matches) << c.format;
}

TEST(FormatEntry, FormatsMatchingEntriesAndCopiesOthers) {
  char out[64];
  FormatEntry(out, sizeof out, "Fehler (%u) in %s.", "us", uint32_t{9963}, "a.exe");
  EXPECT_STREQ(out, "Fehler (9963) in a.exe.");
  FormatEntry(out, sizeof out, "%s (%u)", "us", uint32_t{9963}, "a.exe");
  EXPECT_STREQ(out, "%s (%u)");
}

TEST(FormatEntry, CutsToTheCapacity) {
  char out[8];
  FormatEntry(out, sizeof out, "%s!", "s", "abcdefghij");
  EXPECT_STREQ(out, "abcdefg");
  // A copied text is cut like a formatted one: 8 bytes hold 7 characters and the terminator.
  FormatEntry(out, sizeof out, "%n and more", "s", "x");
  EXPECT_STREQ(out, "%n and ");
}

}  // namespace
}  // namespace vzn
