#pragma once
// The names in a folder, for create's walk of the paths it is given.
#include <string>
#include <vector>

namespace vzn::cli {

enum class FolderItemKind {
  File,
  Folder,
  Other,  // a link to a folder, a device, a socket: never followed or stored
};

struct FolderItem {
  std::string name;
  FolderItemKind kind;
};

// enginePath: a '\'-separated folder. In the system's order, without "." and "..".
// False when the folder cannot be read.
bool ListFolder(const std::string& enginePath, std::vector<FolderItem>* items);

}  // namespace vzn::cli
