#pragma once
// Language entries with numbered inserts, as the platform's message
// formatter reads them: %1 to %9, each optionally followed by a printf-style
// format between exclamation marks ("%3!d!"), and "%%" for a percent sign.
// Every insert is passed as text, numbers already written out, so the format
// between the marks is skipped. The entries come from the payload: a number
// with no insert behind it, or any other '%', is copied as it stands.
#include <cstddef>

namespace vzn {

// Cut to capacity.
void FormatInserts(char* out, size_t capacity, const char* format, const char* const* inserts,
                   int count);

}  // namespace vzn
