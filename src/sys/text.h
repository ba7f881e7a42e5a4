#pragma once
// Character handling of the "ANSI" code page: the system's on Windows, UTF-8
// on POSIX.
#include <cstddef>
#include <cstdint>

namespace vzn {

// The next character's position (stays at the terminator).
const char* NextChar(const char* position);
// The previous character's position, never before start.
const char* PrevChar(const char* start, const char* position);
// Upper case in place.
void UpperCaseText(char* text);

}  // namespace vzn
