/*
 * Checks that a text is well-formed UTF-8 and converts it to the encoding the target wants.
 * EncodeInstallerText decodes one code point at a time; for code page 1252 it maps each to a byte,
 * while for UTF-8 the decoding merely validates and the input is passed on as it is. *out is
 * written after the whole text has passed, so a refusal leaves it alone.
 */
#include "pack/installer/installer_encoding.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace vzn {
namespace {

// Above the last code point, 0x10FFFF, so it cannot clash with a decoded one.
constexpr uint32_t kInvalid = 0xFFFFFFFF;

// Code page 1252 from 0x80 to 0x9F; 0 where the code page defines nothing.
// Everything else in 0x00-0xFF is the code point of the same number.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
static_assert(sizeof kWindows1252High / sizeof kWindows1252High[0] == 0xA0 - 0x80,
              "one entry for each byte from 0x80 to 0x9F");

// The code point that starts at text[*at], advancing *at past it; kInvalid
// for a malformed, overlong or surrogate sequence.
uint32_t DecodeUtf8(const std::string& text, size_t* at) {
  // The caller must make sure that *at is inside the text.
  const uint8_t lead = static_cast<uint8_t>(text[(*at)++]);
  if (lead < 0x80) return lead;
  int length;
  uint32_t codePoint;
  // The leads 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to
  // kInvalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3;
    codePoint = lead & 0x07;
  } else {
    return kInvalid;
  }
  for (int k = 0; k < length; ++k) {
    if (*at == text.size() || (static_cast<uint8_t>(text[*at]) & 0xC0) != 0x80) return kInvalid;
    // Each step adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = codePoint << 6 | (static_cast<uint8_t>(text[(*at)++]) & 0x3F);
  }
  // Indexed by the number of continuation bytes. E0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong.
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return kInvalid;
  return codePoint;
}

// The byte of code page 1252 for codePoint, or -1.
int Windows1252Byte(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  // U+20AC is entry 0 and gives 0x80; U+0081 is in no entry and gives -1.
  for (int k = 0; k < 32; ++k)
    if (kWindows1252High[k] != 0 && kWindows1252High[k] == codePoint) return 0x80 + k;
  return -1;
}

bool Refuse(const char* what, uint32_t codePoint, size_t offset, std::string* error) {
  char text[96];
  if (codePoint == kInvalid) std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
  else std::snprintf(text, sizeof text, "%s U+%04X at byte %zu", what, static_cast<unsigned>(codePoint), offset);
  *error = text;
  return false;
}

}  // namespace

bool EncodeInstallerText(const std::string& utf8, TextEncoding target, std::string* out, std::string* error) {
  std::string encoded;
  for (size_t at = 0; at < utf8.size();) {
    const size_t start = at;
    const uint32_t codePoint = DecodeUtf8(utf8, &at);
    if (codePoint == kInvalid) return Refuse("not UTF-8", kInvalid, start, error);
    if (target != TextEncoding::Windows1252) continue;
    const int byte = Windows1252Byte(codePoint);
    if (byte < 0) return Refuse("code page 1252 has no character", codePoint, start, error);
    encoded.push_back(static_cast<char>(byte));
  }
  *out = target == TextEncoding::Utf8 ? utf8 : std::move(encoded);
  return true;
}

}  // namespace vzn
