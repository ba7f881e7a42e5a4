/*
 * Reads errno, so it must run before another call changes it.
 */
#include <cerrno>

#include "fs/write_failure.h"

namespace vzn {

bool LastWriteFoundDiskFull() { return errno == ENOSPC || errno == EDQUOT; }

}  // namespace vzn
