#pragma once
// The names in a folder. Links are reported as links, so that a walk that
// removes a tree never follows one out of it.
#include "fs/file.h"

namespace vzn {

struct FolderItem {
  char name[PATH_BUFFER_SIZE];
  bool isFolder;  // with isLink: a link that Windows removes as a folder
  bool isLink;    // a symbolic link or junction, never followed
  // A device, pipe or socket, or a link to one: nothing to read as a file.
  bool isSpecial;
};

// Called for each item; false stops the listing.
using FolderItemVisitor = bool (*)(const FolderItem& item, void* context);

// Visits the items of folder (in the '\' form, ending in '\') whose names
// match pattern ('*' and '?', case ignored, as Windows matches: "*.*" takes
// names without a dot too), leaving out "." and "..". Items may be removed
// while the listing runs. False when the folder cannot be read or the visitor
// stopped; a folder with no matching item is fine.
bool ForEachFolderItem(const char* folder, const char* pattern, FolderItemVisitor visit,
                       void* context);

}  // namespace vzn
