/*
 * Does nothing and reports success: Windows has no execute mode bit.
 */
#include "cli/executable_file.h"

namespace vzn::cli {

bool MarkExecutable(const std::string&) { return true; }

}  // namespace vzn::cli
