/*
 * Feeds UTF-8 text to EncodeInstallerText for both targets and compares the bytes or the error
 * message. To1252 wraps a conversion that must succeed, Refusal one that must fail. Windows1252
 * maps characters to single bytes and can refuse a character it lacks, while Utf8 passes
 * well-formed text through; malformed input is refused for both, with the same message.
 */
#include "pack/installer/installer_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

std::string To1252(const std::string& utf8) {
  std::string out, error;
  EXPECT_TRUE(EncodeInstallerText(utf8, TextEncoding::Windows1252, &out, &error)) << error;
  return out;
}

// The filled output string shows that a refusal writes nothing to it, not even the characters
// ahead of the bad one.
std::string Refusal(const std::string& utf8, TextEncoding target) {
  std::string out = "untouched", error;
  EXPECT_FALSE(EncodeInstallerText(utf8, target, &out, &error));
  EXPECT_EQ(out, "untouched");
  return error;
}

TEST(InstallerEncoding, MapsEveryCharacterOfCodePage1252) {
  // Latin-1 range, and the block from 0x80 that differs from it.
  EXPECT_EQ(To1252("a\t\r\n~\u00A0\u00DC\u00E4\u00FF"), "a\t\r\n~\xA0\xDC\xE4\xFF");
  // The expected bytes skip 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which the code page assigns no
  // character.
  EXPECT_EQ(To1252("\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"),
            "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E");
  EXPECT_EQ(To1252("\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178"),
            "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F");
  EXPECT_EQ(To1252(""), "");
}

TEST(InstallerEncoding, RefusesCharactersThatCodePage1252Lacks) {
  // Positions count bytes of the UTF-8 input from 0. U+009F is refused although byte 0x9F exists,
  // because that byte stands for U+0178.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"ab\u4E2D", "code page 1252 has no character U+4E2D at byte 2"},
      {"\u0081", "code page 1252 has no character U+0081 at byte 0"},  // undefined there
      {"\u009F", "code page 1252 has no character U+009F at byte 0"},
      {"x\U0001F600", "code page 1252 has no character U+1F600 at byte 1"},
      {"\u0100", "code page 1252 has no character U+0100 at byte 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.text, TextEncoding::Windows1252), c.error) << c.text;
}

TEST(InstallerEncoding, KeepsUtf8AsItIs) {
  // Holds characters of one to four bytes and a line end, which must stay CR LF.
  const std::string text = "Gr\u00FC\u00DFe \u4E2D \U0001F600\r\n";
  std::string out, error;
  ASSERT_TRUE(EncodeInstallerText(text, TextEncoding::Utf8, &out, &error)) << error;
  EXPECT_EQ(out, text);
}

TEST(InstallerEncoding, RefusesMalformedUtf8ForEitherTarget) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"a\xFC", "not UTF-8 at byte 1"},                // a code page 1252 byte, not UTF-8
      {"ab\xC3", "not UTF-8 at byte 2"},               // cut short at the end
      {"\xC3(", "not UTF-8 at byte 0"},                // continuation missing
      {"\x80", "not UTF-8 at byte 0"},                 // stray continuation
      {"\xC0\xAF", "not UTF-8 at byte 0"},             // overlong '/'
      {"\xE0\x80\xAF", "not UTF-8 at byte 0"},         // overlong, three bytes
      {"\xF0\x80\x80\xAF", "not UTF-8 at byte 0"},     // overlong, four bytes
      {"\xED\xA0\x80", "not UTF-8 at byte 0"},         // a surrogate
      {"\xF4\x90\x80\x80", "not UTF-8 at byte 0"},     // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", "not UTF-8 at byte 0"}, // five bytes
  };
  // The position is that of the sequence's first byte, even where a later byte is the wrong one:
  // "\xC3(" fails at 0, not at 1.
  for (const auto& c : cases) {
    EXPECT_EQ(Refusal(c.text, TextEncoding::Utf8), c.error);
    EXPECT_EQ(Refusal(c.text, TextEncoding::Windows1252), c.error);
  }
}

TEST(InstallerEncoding, AcceptsTheLargestCodePointOfEachLength) {
  // U+007F, U+07FF, U+FFFF and U+10FFFF, the upper ends of the one- to four-byte forms.
  const std::string text = "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF";
  std::string out, error;
  EXPECT_TRUE(EncodeInstallerText(text, TextEncoding::Utf8, &out, &error)) << error;
}

}  // namespace
}  // namespace vzn
