/*
 * Touches nothing and reports success, so callers need no platform check.
 */
#include "fs/executable_file.h"

namespace vzn {

bool MarkExecutable(const char*) { return true; }

}  // namespace vzn
