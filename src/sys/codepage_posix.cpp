// Code pages of the POSIX build: "ANSI" is UTF-8, OEM is code page 437.
#include "sys/codepage.h"

#include "sys/text.h"

namespace vzn {

constexpr uint32_t kReplacementCharacter = 0xFFFD;
// Lies above 0x10FFFF, so no decoded character equals it, and Cp437Byte finds no byte for it.
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// Code page 437's upper half as Unicode code points; the lower half is ASCII.
constexpr uint16_t kCp437UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
static_assert(sizeof kCp437UpperHalf / sizeof kCp437UpperHalf[0] == 128,
              "one entry per byte 0x80-0xFF");

// All 256 bytes, so that the reading side is a plain lookup.
struct Cp437Table {
  uint16_t codePoint[256];
};

// Byte 0x41 stays 0x41; byte 0x81 takes entry 1 of the upper half, 0x00FC.
constexpr Cp437Table BuildCp437Table() {
  Cp437Table table{};
  for (int byte = 0; byte < 256; ++byte)
    table.codePoint[byte] =
        byte < 0x80 ? static_cast<uint16_t>(byte) : kCp437UpperHalf[byte - 0x80];
  return table;
}

constexpr Cp437Table kCp437 = BuildCp437Table();

// The upper half sorted by code point, for the writing side's binary search.
struct Cp437Reverse {
  uint16_t codePoint[128];
  uint8_t byte[128];
};

// An insertion sort that moves code point and byte together, run at compile time. The first three
// entries are 0xC7, 0xFC and 0xE9: the third pushes 0xFC up one place and lands in slot 1 with
// byte 0x82.
constexpr Cp437Reverse BuildCp437Reverse() {
  Cp437Reverse reverse{};
  for (int i = 0; i < 128; ++i) {
    int j = i;
    for (; j > 0 && reverse.codePoint[j - 1] > kCp437UpperHalf[i]; --j) {
      reverse.codePoint[j] = reverse.codePoint[j - 1];
      reverse.byte[j] = reverse.byte[j - 1];
    }
    reverse.codePoint[j] = kCp437UpperHalf[i];
    reverse.byte[j] = static_cast<uint8_t>(0x80 + i);
  }
  return reverse;
}

constexpr Cp437Reverse kCp437Reverse = BuildCp437Reverse();

// In sorted order, equal code points would be neighbours, so a strict rise proves there are none.
// The smallest being 0x80 or more keeps the table apart from the ASCII range that Cp437Byte
// answers without a search.
constexpr bool UpperHalfIsOneToOneAndNotAscii() {
  for (int i = 1; i < 128; ++i)
    if (kCp437Reverse.codePoint[i - 1] >= kCp437Reverse.codePoint[i]) return false;
  return kCp437Reverse.codePoint[0] >= 0x80;
}
// An entry left out of kCp437UpperHalf would be 0, sort to the front and stop the build here.
static_assert(UpperHalfIsOneToOneAndNotAscii(), "every character has one byte");

// The byte of a code point in code page 437, or -1.
static int Cp437Byte(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  // Signed, because high falls to -1 when the code point is below the smallest entry.
  int low = 0;
  int high = 127;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const uint32_t found = kCp437Reverse.codePoint[middle];
    if (found == codePoint) return kCp437Reverse.byte[middle];
    if (found < codePoint)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return -1;
}

// Returns the byte count, 1 to 4, so bytes needs room for four. 0xFC gives 0xC0 | 3 and 0x80 |
// 0x3C, that is C3 BC. Surrogates are not refused here; the callers replace them first.
static int EncodeUtf8(uint32_t codePoint, unsigned char* bytes) {
  if (codePoint < 0x80) {
    bytes[0] = static_cast<unsigned char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | codePoint >> 6);
    bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | codePoint >> 12);
    bytes[1] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<unsigned char>(0xF0 | codePoint >> 18);
  bytes[1] = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
  bytes[2] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
  bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
  return 4;
}

// The character from start to next (as NextChar stepped), or kNoCharacter for
// a stray byte, an overlong form, a surrogate or a value beyond Unicode.
static uint32_t DecodeUtf8(const char* start, const char* next) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(start);
  // Must be 1 to 4, as it also indexes kSmallest below.
  const long length = next - start;
  if (length == 1) return bytes[0] < 0x80 ? bytes[0] : kNoCharacter;
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 BC gives 3, then 3 << 6 | 0x3C = 0xFC.
  uint32_t codePoint = bytes[0] & (0x7F >> length);
  for (long i = 1; i < length; ++i) codePoint = codePoint << 6 | (bytes[i] & 0x3F);
  // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < kSmallest[length] || surrogate || codePoint > 0x10FFFF) return kNoCharacter;
  return codePoint;
}

// Appends whole UTF-8 characters while they fit in room bytes.
struct Utf8Output {
  char* out;
  // Leaves out the terminator, which the callers add themselves.
  size_t room;
  size_t length;

  // Encodes aside first, so a character that does not fit leaves out and length untouched.
  bool Put(uint32_t codePoint) {
    unsigned char bytes[4];
    const int count = EncodeUtf8(codePoint, bytes);
    if (length + static_cast<size_t>(count) > room) return false;
    for (int i = 0; i < count; ++i) out[length++] = static_cast<char>(bytes[i]);
    return true;
  }
};

size_t OemToAnsi(const char* text, size_t length, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  Utf8Output output{out, capacity - 1, 0};
  // The cast matters where char is signed: byte 0x81 would otherwise index at -127. The first
  // character that does not fit ends the loop, so no shorter one can follow a gap.
  for (size_t i = 0; i < length && text[i] != '\0'; ++i)
    if (!output.Put(kCp437.codePoint[static_cast<unsigned char>(text[i])])) break;
  out[output.length] = '\0';
  return output.length;
}

// Built from single bytes, so neither alignment nor the machine's byte order matters.
static uint32_t UnitAt(const uint8_t* units, size_t index) {
  return units[2 * index] | static_cast<uint32_t>(units[2 * index + 1]) << 8;
}

// The upper six bits tell the halves apart: D800-DBFF come first in a pair, DC00-DFFF second.
static bool IsHighSurrogate(uint32_t unit) { return (unit & 0xFC00) == 0xD800; }
static bool IsLowSurrogate(uint32_t unit) { return (unit & 0xFC00) == 0xDC00; }

size_t Utf16LeToAnsi(const uint8_t* units, size_t unitCount, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  Utf8Output output{out, capacity - 1, 0};
  for (size_t i = 0; i < unitCount;) {
    const uint32_t unit = UnitAt(units, i);
    if (unit == 0) break;
    uint32_t codePoint = unit;
    size_t used = 1;
    // The bound is tested before the next unit is read, so a high surrogate in last place counts
    // as unpaired. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit) && i + 1 < unitCount && IsLowSurrogate(UnitAt(units, i + 1))) {
      codePoint = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(units, i + 1) - 0xDC00);
      used = 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // used stays 1, so the unit after a lone high surrogate is still read as a character of its
      // own.
      codePoint = kReplacementCharacter;
    }
    if (!output.Put(codePoint)) break;
    i += used;
  }
  out[output.length] = '\0';
  return output.length;
}

bool AnsiToOem(const char* text, char* out, size_t capacity) {
  if (capacity == 0) return false;
  size_t length = 0;
  for (const char* p = text; *p != '\0';) {
    const char* next = NextChar(p);
    const int byte = Cp437Byte(DecodeUtf8(p, next));
    // Invalid UTF-8 arrives here as -1 too. One byte is kept for the terminator: a capacity of 4
    // takes three characters. On failure the part already converted is dropped, so no shortened
    // text passes for the whole.
    if (byte < 0 || length + 1 >= capacity) {
      out[0] = '\0';
      return false;
    }
    out[length++] = static_cast<char>(byte);
    p = next;
  }
  out[length] = '\0';
  return true;
}

static void StoreUnit(uint8_t* out, size_t index, uint32_t unit) {
  out[2 * index] = static_cast<uint8_t>(unit);
  out[2 * index + 1] = static_cast<uint8_t>(unit >> 8);
}

size_t AnsiToUtf16Le(const char* text, uint8_t* out, size_t unitCapacity) {
  if (unitCapacity == 0) return 0;
  size_t count = 0;
  for (const char* p = text; *p != '\0';) {
    const char* next = NextChar(p);
    uint32_t codePoint = DecodeUtf8(p, next);
    if (codePoint == kNoCharacter) codePoint = kReplacementCharacter;
    const size_t needed = codePoint >= 0x10000 ? 2 : 1;
    // Keeps a unit for the terminator and never splits a pair: a capacity of 3 takes one pair, a
    // capacity of 2 stops before it.
    if (count + needed >= unitCapacity) break;
    if (needed == 2) {
      // For 0x1F600 the rest is 0xF600: its upper ten bits give D83D, its lower ten DE00. The high
      // half is stored first, because codePoint is then reused for the low half.
      StoreUnit(out, count++, 0xD800 + ((codePoint - 0x10000) >> 10));
      codePoint = 0xDC00 + ((codePoint - 0x10000) & 0x3FF);
    }
    StoreUnit(out, count++, codePoint);
    p = next;
  }
  // There is room for this, since count stays below unitCapacity throughout.
  StoreUnit(out, count, 0);
  return count;
}

}  // namespace vzn
