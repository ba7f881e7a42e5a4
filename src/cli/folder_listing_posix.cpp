#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "cli/folder_listing.h"

namespace vzn::cli {
namespace {

std::string SystemPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A link to a file is stored as the file it names; a link to a folder could
// lead back up the tree, so it is not followed.
FolderItemKind KindOf(const std::string& systemPath) {
  struct stat link;
  struct stat target;
  if (lstat(systemPath.c_str(), &link) != 0 || stat(systemPath.c_str(), &target) != 0)
    return FolderItemKind::Other;
  if (S_ISREG(target.st_mode)) return FolderItemKind::File;
  if (S_ISDIR(target.st_mode) && !S_ISLNK(link.st_mode)) return FolderItemKind::Folder;
  return FolderItemKind::Other;
}

}  // namespace

bool ListFolder(const std::string& enginePath, std::vector<FolderItem>* items) {
  const std::string folder = SystemPath(enginePath.empty() ? "." : enginePath);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  items->clear();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    items->push_back({name, KindOf(folder + "/" + name)});
  }
  closedir(dir);
  return true;
}

}  // namespace vzn::cli
