/*
 * Converts paths between the system's form and the engine's, and resolves them by their text
 * alone: apart from asking for the current folder, nothing here looks at the disk. PathIdentity
 * builds on AbsoluteEnginePath, so that two spellings such as "a\.\b" and "a\b" give the same
 * string.
 */
#include <algorithm>
#include <vector>

#include "cli/command.h"
#include "fs/file.h"
#include "sys/environment.h"
#include "sys/text.h"

namespace vzn::cli {

// Both systems accept '/' on the command line; the engine speaks '\' only.
std::string ToEnginePath(const std::string& nativePath) {
  std::string path = nativePath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ToNativePath(const std::string& enginePath) {
#ifdef _WIN32
  return enginePath;
#else
  std::string path = enginePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
#endif
}

std::string AbsoluteEnginePath(const std::string& enginePath) {
  std::string path = enginePath;
  const bool absolute = (!path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == ':');
  char folder[PATH_BUFFER_SIZE];
  if (!absolute && GetCurrentFolder(folder, sizeof folder)) path = std::string(folder) + "\\" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // The first part, a drive such as "C:" or the empty text before a leading '\', is kept, so
      // ".." stops at the root: "C:\a\..\..\b" gives "C:\b".
      if (parts.size() > 1) parts.pop_back();
    } else if (part != "." && (!part.empty() || parts.empty())) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) result += (i == 0 ? "" : "\\") + parts[i];
  return result;
}

std::string PathIdentity(const std::string& enginePath) {
  std::string path = AbsoluteEnginePath(enginePath);
#ifdef _WIN32
  UpperCaseText(&path[0]);  // Windows names ignore case
#endif
  return path;
}

}  // namespace vzn::cli
