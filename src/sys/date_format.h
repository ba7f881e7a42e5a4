#pragma once
// Dates and times as the user reads them. Windows uses the user's own long
// date and time formats; POSIX builds carry no locale data, so they write the
// fixed forms YYYY-MM-DD and HH:MM:SS (already 24-hour).
#include <cstddef>

#include "sys/file_time.h"

namespace vzn {

// utc converted to local time. False, with out empty, when the time cannot be
// converted or the text does not fit capacity bytes.
bool FormatLocalDate(FileTime utc, char* out, size_t capacity);
bool FormatLocalTime(FileTime utc, bool force24Hours, char* out, size_t capacity);

}  // namespace vzn
