// Code-page conversions through UTF-16, the system's own middle ground.
#include <windows.h>  // before the header, which undoes two of its macros

#include "sys/codepage.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace vzn {

// The system's conversions count in int; texts here are far shorter.
constexpr size_t kMaxUnits = INT_MAX / 4;

static size_t Limit(size_t count) { return count < kMaxUnits ? count : kMaxUnits; }

static wchar_t* NewWideText(size_t units) {
  return static_cast<wchar_t*>(std::malloc((units > 0 ? units : 1) * sizeof(wchar_t)));
}

// Units of the character at index: a surrogate pair is one character.
static size_t CharacterUnits(const wchar_t* wide, size_t index, size_t count) {
  return IS_HIGH_SURROGATE(wide[index]) && index + 1 < count && IS_LOW_SURROGATE(wide[index + 1])
             ? 2
             : 1;
}

// As many whole characters as fit in room bytes of the ANSI code page: the
// whole text in one call when it fits, else character by character.
static size_t WideToAnsi(const wchar_t* wide, size_t count, char* out, size_t room) {
  if (count == 0 || room == 0) return 0;  // a room of 0 would ask for the size
  const int whole = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(count), out,
                                        static_cast<int>(Limit(room)), nullptr, nullptr);
  if (whole > 0) return static_cast<size_t>(whole);
  size_t length = 0;
  for (size_t i = 0; i < count;) {
    const size_t units = CharacterUnits(wide, i, count);
    char bytes[8];
    const int n = WideCharToMultiByte(CP_ACP, 0, wide + i, static_cast<int>(units), bytes,
                                      sizeof bytes, nullptr, nullptr);
    if (n <= 0 || length + static_cast<size_t>(n) > room) break;
    std::memcpy(out + length, bytes, static_cast<size_t>(n));
    length += static_cast<size_t>(n);
    i += units;
  }
  return length;
}

// Ends the output and releases the wide text.
static size_t Finish(wchar_t* wide, char* out, size_t length) {
  std::free(wide);
  out[length] = '\0';
  return length;
}

size_t OemToAnsi(const char* text, size_t length, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  length = Limit(strnlen(text, length));
  wchar_t* wide = NewWideText(length);
  if (wide == nullptr) return Finish(wide, out, 0);
  const int units = length > 0 ? MultiByteToWideChar(CP_OEMCP, 0, text, static_cast<int>(length),
                                                      wide, static_cast<int>(length))
                               : 0;
  return Finish(wide, out, WideToAnsi(wide, static_cast<size_t>(units), out, capacity - 1));
}

size_t Utf16LeToAnsi(const uint8_t* units, size_t unitCount, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  unitCount = Limit(unitCount);
  wchar_t* wide = NewWideText(unitCount);
  if (wide == nullptr) return Finish(wide, out, 0);
  size_t count = 0;
  for (; count < unitCount; ++count) {
    wide[count] = static_cast<wchar_t>(units[2 * count] | units[2 * count + 1] << 8);
    if (wide[count] == 0) break;
  }
  return Finish(wide, out, WideToAnsi(wide, count, out, capacity - 1));
}

// The text in UTF-16 in a new block, or null; units receives its length.
static wchar_t* AnsiToWide(const char* text, size_t& units) {
  const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  wchar_t* wide = NewWideText(static_cast<size_t>(needed));
  if (wide != nullptr && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, needed) != needed) {
    std::free(wide);
    return nullptr;
  }
  units = static_cast<size_t>(needed) - 1;  // without the terminator
  return wide;
}

bool AnsiToOem(const char* text, char* out, size_t capacity) {
  if (capacity == 0) return false;
  size_t units = 0;
  wchar_t* wide = AnsiToWide(text, units);
  if (wide == nullptr) {
    out[0] = '\0';
    return false;
  }
  BOOL usedDefault = FALSE;
  const int length =
      units == 0 || capacity == 1
          ? 0
          : WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(units), out,
                                static_cast<int>(Limit(capacity - 1)), nullptr, &usedDefault);
  const bool converted = (length > 0 || units == 0) && !usedDefault;
  Finish(wide, out, converted ? static_cast<size_t>(length) : 0);
  return converted;
}

size_t AnsiToUtf16Le(const char* text, uint8_t* out, size_t unitCapacity) {
  if (unitCapacity == 0) return 0;
  size_t units = 0;
  wchar_t* wide = AnsiToWide(text, units);
  size_t count = 0;
  while (wide != nullptr && count < units) {
    const size_t step = CharacterUnits(wide, count, units);
    if (count + step >= unitCapacity) break;
    for (size_t i = 0; i < step; ++i, ++count) {
      out[2 * count] = static_cast<uint8_t>(wide[count]);
      out[2 * count + 1] = static_cast<uint8_t>(wide[count] >> 8);
    }
  }
  std::free(wide);
  out[2 * count] = 0;
  out[2 * count + 1] = 0;
  return count;
}

}  // namespace vzn
