#pragma once
// The POSIX system boundary. Engine paths are '\'-separated texts; the system
// wants '/'. Windows takes engine paths as they are, so it has no use for these.
#include <cstddef>

namespace vzn {

// Copies path into out (capacity bytes) with '\' turned into '/'. False when it
// does not fit, and for a drive-letter path (C:...), which has no POSIX meaning.
bool ToSystemPath(const char* path, char* out, size_t capacity);
// Turns '/' into '\' in place, so that a path from the system suits the
// engine's path helpers.
void FromSystemPath(char* path);

}  // namespace vzn
