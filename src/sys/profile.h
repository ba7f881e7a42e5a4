#pragma once
// Reads one value of a profile (INI) file: "[section]" lines and
// "key = value" lines. Blanks around keys and values are removed, names are
// compared without regard to case, and a pair of quotes around a value is
// dropped, as the Windows profile reader does.
#include <cstddef>

namespace vzn {

// Stores at most capacity - 1 characters of the value and returns their
// count; a missing file, section or key gives the empty text.
size_t ReadProfileString(const char* section, const char* key, char* out, size_t capacity,
                         const char* fileName);

}  // namespace vzn
