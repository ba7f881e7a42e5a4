#pragma once
// Whether two paths lead to one file, however they are spelled: through
// links, "." components or another case on a file system that ignores it.

namespace vzn {

// True when both paths exist and are the same file (POSIX: device and
// inode; Windows: volume serial number and file index).
bool SameFile(const char* a, const char* b);

}  // namespace vzn
