#pragma once
// Conversions into the "ANSI" code page (the system's on Windows, UTF-8 on
// POSIX, where the OEM code page is 437). Each writes at most capacity - 1
// bytes and a terminator, cuts only at a character boundary, and returns the
// length written. A capacity of 0 writes nothing. The input ends at its first
// zero byte or unit when one comes before length; out must not overlap it.
#include <cstddef>
#include <cstdint>

// <windows.h> defines both names below as macros for its own functions; a
// file that needs both headers includes <windows.h> first.
#undef OemToAnsi
#undef AnsiToOem

namespace vzn {

size_t OemToAnsi(const char* text, size_t length, char* out, size_t capacity);
// units: UTF-16 code units stored little-endian, 2 bytes each (any alignment).
// A surrogate without its partner becomes U+FFFD on POSIX, '?' on Windows.
size_t Utf16LeToAnsi(const uint8_t* units, size_t unitCount, char* out, size_t capacity);

// The writing side: false when a character has no form in the target.
// False also when the text does not fit; out is then the empty text.
bool AnsiToOem(const char* text, char* out, size_t capacity);
// Returns the number of code units written (little-endian, 2 bytes each),
// at most unitCapacity - 1, followed by a zero unit.
size_t AnsiToUtf16Le(const char* text, uint8_t* out, size_t unitCapacity);

}  // namespace vzn
