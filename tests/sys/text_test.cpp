#include "sys/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vzn {
namespace {

TEST(TextTest, AsciiStepsOneByteAndStopsAtTheEnds) {
  const char text[] = "ab";
  EXPECT_EQ(NextChar(text), text + 1);
  EXPECT_EQ(NextChar(text + 2), text + 2) << "stays at the terminator";
  EXPECT_EQ(PrevChar(text, text + 2), text + 1);
  EXPECT_EQ(PrevChar(text, text), text) << "never before the start";
}

TEST(TextTest, UpperCaseTextChangesAsciiLettersOnly) {
  char text[] = "setup.exe|/s 1_z@[`{";
  UpperCaseText(text);
  EXPECT_STREQ(text, "SETUP.EXE|/S 1_Z@[`{");
}

#ifndef _WIN32
// Character boundaries of UTF-8 texts, including broken ones: stepping forward
// must find them, and stepping backward from the end must find the same ones.
TEST(TextUtf8Test, ForwardAndBackwardStepsAgree) {
  struct Case {
    const char* text;
    std::vector<size_t> boundaries;  // starts of characters, then the end
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", {0, 1, 3, 6, 10, 11}},
      {"\x80" "a", {0, 1, 2}},                      // a stray continuation byte
      {"\xE2\x82", {0, 1, 2}},                      // a sequence cut short
      {"\xE2\x82" "a", {0, 1, 2, 3}},
      {"\xC3\x80\x80", {0, 2, 3}},                  // one continuation too many
      {"\xC0\x80\xF5\x80", {0, 1, 2, 3, 4}},        // bytes that lead nothing
      {"\xF0\x90\x80\x80\x80\x80", {0, 4, 5, 6}},
      {"\xC3\xC3\xA4", {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    std::vector<size_t> forward;
    for (const char* p = c.text;; p = NextChar(p)) {
      forward.push_back(static_cast<size_t>(p - c.text));
      if (*p == '\0') break;
    }
    EXPECT_EQ(forward, c.boundaries);
    std::vector<size_t> backward;
    const char* p = c.text + std::strlen(c.text);
    backward.insert(backward.begin(), static_cast<size_t>(p - c.text));
    while (p > c.text) {
      p = PrevChar(c.text, p);
      backward.insert(backward.begin(), static_cast<size_t>(p - c.text));
    }
    EXPECT_EQ(backward, c.boundaries);
  }
}

// As the Windows-1252 upper-casing: Latin-1 letters whose capitals keep the
// byte length; the byte length never changes.
TEST(TextUtf8Test, UpperCaseTextCoversLatinOneLetters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"\xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA0\xC3\xBE", "\xC3\x84\xC3\x96\xC3\x9C \xC3\x80\xC3\x9E"},
      {"\xC3\x9F \xC3\xB7 \xC2\xB5", "\xC3\x9F \xC3\xB7 \xC2\xB5"},  // sharp s, division, micro stay
      {"\xC3\xBF", "\xC5\xB8"},                                      // y with diaeresis
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
      {"\xE3\x83\xA0" "a", "\xE3\x83\xA0" "A"},  // a longer character holding such bytes
      {"\xC3", "\xC3"},                       // cut short
      {"\xA4\xC3\xC3\xA4", "\xA4\xC3\xC3\x84"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    UpperCaseText(text.data());
    EXPECT_EQ(text, c.expected) << testing::PrintToString(std::string(c.text));
  }
}
#endif

}  // namespace
}  // namespace vzn
