#ifdef _WIN32
#include <windows.h>  // before the header, which undoes two of its macros
#endif

#include "sys/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vzn {
namespace {

constexpr size_t kRoomy = 64;

std::string Oem(const std::string& bytes, size_t capacity = kRoomy) {
  std::vector<char> out(capacity + 1, '#');
  const size_t length = OemToAnsi(bytes.data(), bytes.size(), out.data(), capacity);
  if (capacity > 0) {
    EXPECT_EQ(std::strlen(out.data()), length);
  }
  return std::string(out.data(), length);
}

// Units given as numbers, stored little-endian at an odd address.
std::string Utf16(const std::vector<uint16_t>& units, size_t capacity = kRoomy) {
  std::vector<uint8_t> bytes(1 + 2 * units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[1 + 2 * i] = static_cast<uint8_t>(units[i]);
    bytes[2 + 2 * i] = static_cast<uint8_t>(units[i] >> 8);
  }
  std::vector<char> out(capacity + 1, '#');
  const size_t length = Utf16LeToAnsi(bytes.data() + 1, units.size(), out.data(), capacity);
  if (capacity > 0) {
    EXPECT_EQ(std::strlen(out.data()), length);
  }
  return std::string(out.data(), length);
}

std::vector<uint16_t> ToUtf16(const char* text, size_t unitCapacity = kRoomy) {
  std::vector<uint8_t> bytes(2 * unitCapacity + 2, 0xEE);
  const size_t count = AnsiToUtf16Le(text, bytes.data(), unitCapacity);
  std::vector<uint16_t> units;
  for (size_t i = 0; i <= count; ++i)
    units.push_back(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  EXPECT_EQ(units.back(), 0) << "a zero unit ends the text";
  units.pop_back();
  return units;
}

// What every system does alike: ASCII passes unchanged, the input ends at a
// zero, and nothing is written beyond the capacity.
TEST(CodepageTest, AsciiPassesAndCapacityIsKept) {
  EXPECT_EQ(Oem("Setup.exe"), "Setup.exe");
  EXPECT_EQ(Oem(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(Oem("abcdef", 4), "abc");
  EXPECT_EQ(Oem("abc", 1), "");
  EXPECT_EQ(Utf16({'H', 'i', 0, 'x'}), "Hi");
  EXPECT_EQ(Utf16({'a', 'b', 'c'}, 3), "ab");
  EXPECT_EQ(ToUtf16("Hi"), (std::vector<uint16_t>{'H', 'i'}));
  EXPECT_EQ(ToUtf16("abcdef", 3), (std::vector<uint16_t>{'a', 'b'}));

  char out[4] = "xyz";
  EXPECT_EQ(OemToAnsi("abc", 3, out, 0), 0u);
  EXPECT_EQ(Utf16LeToAnsi(reinterpret_cast<const uint8_t*>("a\0"), 1, out, 0), 0u);
  EXPECT_STREQ(out, "xyz") << "a capacity of 0 writes nothing";
  uint8_t units[2] = {0x55, 0x55};
  EXPECT_EQ(AnsiToUtf16Le("abc", units, 0), 0u);
  EXPECT_EQ(units[0], 0x55);

  char oem[8];
  EXPECT_TRUE(AnsiToOem("Setup", oem, sizeof oem));
  EXPECT_STREQ(oem, "Setup");
  EXPECT_FALSE(AnsiToOem("Setup", oem, 5)) << "no room for the terminator";
  EXPECT_STREQ(oem, "");
  EXPECT_FALSE(AnsiToOem("", oem, 0));
}

#ifndef _WIN32
TEST(CodepagePosixTest, OemCharactersBecomeUtf8) {
  struct Case {
    unsigned char oem;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "\xC3\x87"},        // C cedilla
      {0x81, "\xC3\xBC"},        // u diaeresis
      {0x8E, "\xC3\x84"},        // A diaeresis
      {0x9E, "\xE2\x82\xA7"},    // peseta sign
      {0xB3, "\xE2\x94\x82"},    // box drawing, light vertical
      {0xC9, "\xE2\x95\x94"},    // box drawing, double down and right
      {0xDB, "\xE2\x96\x88"},    // full block
      {0xE1, "\xC3\x9F"},        // sharp s
      {0xE6, "\xC2\xB5"},        // micro sign
      {0xFE, "\xE2\x96\xA0"},    // black square
      {0xFF, "\xC2\xA0"},        // no-break space
      {0x7F, "\x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.oem));
    EXPECT_EQ(Oem(std::string(1, static_cast<char>(c.oem))), c.utf8);
  }
  EXPECT_EQ(Oem("Gr\x81\xE1" "e.txt"), "Gr\xC3\xBC\xC3\x9F" "e.txt");
}

// A character is written whole or not at all.
TEST(CodepagePosixTest, CutsOnlyAtCharacterBoundaries) {
  EXPECT_EQ(Oem("a\x81", 3), "a");
  EXPECT_EQ(Oem("a\x81", 4), "a\xC3\xBC");
  EXPECT_EQ(Oem("a\xC9", 4), "a");
  EXPECT_EQ(Utf16({'a', 0xD83D, 0xDE00}, 5), "a");
  EXPECT_EQ(Utf16({'a', 0xD83D, 0xDE00}, 6), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf16("a\xF0\x9F\x98\x80", 3), (std::vector<uint16_t>{'a'}))
      << "a surrogate pair is never split";
  EXPECT_EQ(ToUtf16("a\xF0\x9F\x98\x80", 4), (std::vector<uint16_t>{'a', 0xD83D, 0xDE00}));
  char oem[4];
  EXPECT_FALSE(AnsiToOem("ab\xC3\xBC", oem, 3));
  EXPECT_TRUE(AnsiToOem("ab\xC3\xBC", oem, 4));
  EXPECT_STREQ(oem, "ab\x81");
}

TEST(CodepagePosixTest, Utf16PairsAndLoneSurrogates) {
  struct Case {
    std::vector<uint16_t> units;
    const char* utf8;
  };
  const Case cases[] = {
      {{0x00E4, 0x20AC}, "\xC3\xA4\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},   // the last code point
      {{0xD800, 'A'}, "\xEF\xBF\xBD" "A"},       // high without low
      {{0xDC00, 'A'}, "\xEF\xBF\xBD" "A"},       // low without high
      {{'A', 0xD800}, "A\xEF\xBF\xBD"},          // high at the end
      {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the wrong way round
      {{0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf16(c.units), c.utf8);
  }
}

TEST(CodepagePosixTest, WritingSideRejectsWhatHasNoForm) {
  const char* texts[] = {"\xE2\x82\xAC",        // euro sign: not in code page 437
                         "\xC3",                // cut short
                         "\xC0\x80",            // overlong
                         "\xED\xA0\x80",        // an encoded surrogate
                         "\xF0\x9F\x98\x80"};   // beyond the code page
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    char oem[8] = "x";
    EXPECT_FALSE(AnsiToOem(text, oem, sizeof oem));
    EXPECT_STREQ(oem, "");
  }
  EXPECT_EQ(ToUtf16("a\xC3" "b\xC0\x80"), (std::vector<uint16_t>{'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD}))
      << "bytes that are no UTF-8 become replacement characters";
}

TEST(CodepagePosixTest, RoundTrips) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string utf8 = Oem(std::string(1, static_cast<char>(byte)));
    char oem[8];
    ASSERT_TRUE(AnsiToOem(utf8.c_str(), oem, sizeof oem));
    EXPECT_EQ(std::string(oem), std::string(1, static_cast<char>(byte)));
  }
  const char* texts[] = {"plain", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC",
                         "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", ""};
  for (const char* text : texts) {
    const std::vector<uint16_t> units = ToUtf16(text);
    EXPECT_EQ(Utf16(units), text);
  }
}
#else
// Under the usual Western set-up the OEM code page is 437 and the ANSI one 1252.
TEST(CodepageWin32Test, ConvertsThroughTheSystemCodePages) {
  if (GetOEMCP() != 437 || GetACP() != 1252) GTEST_SKIP() << "other code pages";
  EXPECT_EQ(Oem("Gr\x81\xE1" "e"), "Gr\xFC\xDF" "e");
  EXPECT_EQ(Utf16({0x00E4, 0x20AC}), "\xE4\x80");
  char oem[8];
  ASSERT_TRUE(AnsiToOem("Gr\xFC\xDF" "e", oem, sizeof oem));
  EXPECT_STREQ(oem, "Gr\x81\xE1" "e");
  EXPECT_FALSE(AnsiToOem("\x80", oem, sizeof oem)) << "the euro sign has no OEM form";
  EXPECT_EQ(ToUtf16("\xE4\x80"), (std::vector<uint16_t>{0x00E4, 0x20AC}));
}
#endif

}  // namespace
}  // namespace vzn
