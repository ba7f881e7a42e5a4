#pragma once
// Texts on the command line and names from a walk come in the system's code
// page: UTF-8 on POSIX, the ANSI code page on Windows.
#include <string>

namespace vzn::cli {

// The text in UTF-8. On POSIX the bytes stay as they are (and are checked
// where they are used).
std::string SystemTextToUtf8(const std::string& text);

}  // namespace vzn::cli
