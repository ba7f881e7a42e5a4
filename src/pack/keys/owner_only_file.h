#pragma once
// Files that hold secrets: created so that only their owner can read them.
#include <string>

namespace vzn {

// Writes bytes to path (native form), replacing an existing file. On POSIX a
// new file gets mode 0600 and an existing one is set to it before the secret
// goes in.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace vzn
