#include <windows.h>

#include "cli/folder_listing.h"

namespace vzn::cli {
namespace {

// A junction or symbolic link to a folder could lead back up the tree, so it
// is not followed.
FolderItemKind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderItemKind::File;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderItemKind::Other;
  return FolderItemKind::Folder;
}

}  // namespace

bool ListFolder(const std::string& enginePath, std::vector<FolderItem>* items) {
  const std::string pattern = (enginePath.empty() ? std::string(".") : enginePath) + "\\*";
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  items->clear();
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    items->push_back({name, KindOf(data.dwFileAttributes)});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

}  // namespace vzn::cli
