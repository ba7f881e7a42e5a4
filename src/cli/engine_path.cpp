#include "cli/command.h"

namespace vzn::cli {

// Both systems accept '/' on the command line; the engine speaks '\' only.
std::string ToEnginePath(const std::string& nativePath) {
  std::string path = nativePath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace vzn::cli
