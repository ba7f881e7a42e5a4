#pragma once
// An installer is a program: on POSIX its file must carry execute bits.

namespace vzn {

// rwxr-xr-x on POSIX; Windows knows a program by its name alone. False when
// the bits cannot be set.
bool MarkExecutable(const char* path);

}  // namespace vzn
