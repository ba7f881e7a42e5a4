#pragma once
// Formatting of printf-style language entries. The entries come from the
// payload, so a format is only used when its conversions match the
// arguments passed.
#include <cstddef>

namespace vzn {

// `kinds` names the arguments in order: 's' a text, 'u' an unsigned 32-bit
// number (the entry may show it with %u, %d or %i). An entry whose
// conversions differ is copied as it stands. The result is cut to capacity.
void FormatEntry(char* out, size_t capacity, const char* format, const char* kinds, ...);

// True when the conversions of format are exactly `kinds`, "%%" aside.
bool ConversionsMatch(const char* format, const char* kinds);

}  // namespace vzn
