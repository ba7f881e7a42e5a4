#pragma once
// Files that hold secrets: created so that only their owner can read them.
#include <cstddef>

namespace vzn {

// Writes count bytes to path (native form), replacing an existing file. On
// POSIX a new file gets mode 0600 and an existing one is set to it before the
// secret goes in; on Windows a new file takes the access list of its folder
// (a key belongs in the user's own profile). False on failure, with *reason
// set to a short text that says why.
bool WriteOwnerOnlyFile(const char* path, const void* bytes, size_t count, const char** reason);

}  // namespace vzn
