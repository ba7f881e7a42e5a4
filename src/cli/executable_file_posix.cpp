/*
 * Gives a file mode 0755; false when chmod fails.
 */
#include <sys/stat.h>

#include "cli/executable_file.h"

namespace vzn::cli {

bool MarkExecutable(const std::string& nativePath) { return chmod(nativePath.c_str(), 0755) == 0; }

}  // namespace vzn::cli
