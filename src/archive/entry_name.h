#pragma once
// How a name stored in an entry block becomes the name that the rest of the
// program uses.
#include <cstdint>

namespace vzn {

// Stored name bytes beyond this are cut without a report.
constexpr uint32_t ENTRY_NAME_MAX_STORED = 270;

// Writes into name (PATH_BUFFER_SIZE bytes) a relative '\'-separated path
// with no root, no drive designator and no component made of dots and spaces
// alone ("..", "."), whatever the stored bytes hold; a directory name ends
// with '\'. An OEM name is converted to the ANSI code page and cut at a
// character boundary when it grows. name[0] == 0 when nothing is left, and
// the caller must then skip the entry.
void NormaliseEntryName(const uint8_t* stored, uint32_t length, bool oemName, bool directory, char* name);

}  // namespace vzn
