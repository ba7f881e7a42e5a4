/*
 * Loads a file's bytes unaltered, using binary mode to avoid line-ending translation.
 */
#include "cli/whole_file.h"

#include <fstream>
#include <iterator>

#include "cli/command.h"
#include "fs/file.h"

namespace vzn::cli {

bool ReadWholeFile(const std::string& nativePath, std::string* bytes) {
  // On POSIX a folder can open as a stream, so it is refused first.
  if (IsDirectory(ToEnginePath(nativePath).c_str())) return false;
  std::ifstream file(nativePath, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace vzn::cli
