/*
 * Applies the shared Windows name rules, then checks how each component ends.
 */
#include "cli/windows_names.h"

#include <algorithm>

#include "archive/output_path.h"

namespace vzn::cli {

bool WindowsCanHold(const std::string& name) {
  if (!IsContainedName(name.c_str(), NameRules::Windows)) return false;
  for (size_t start = 0; start <= name.size();) {
    // The last component has no separator; min turns npos into the name's end.
    const size_t end = std::min(name.find('\\', start), name.size());
    if (end > start && (name[end - 1] == '.' || name[end - 1] == ' ')) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace vzn::cli
