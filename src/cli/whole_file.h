#pragma once
// Small inputs that a command takes whole: a stub program, a language table.
#include <string>

namespace vzn::cli {

// The bytes of the file at nativePath; false when it cannot be read (a
// folder cannot).
bool ReadWholeFile(const std::string& nativePath, std::string* bytes);

}  // namespace vzn::cli
