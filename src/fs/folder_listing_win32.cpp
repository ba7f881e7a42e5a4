/*
 * Lists a folder by searching for folder and pattern joined into one path, turning each find
 * record into a FolderItem for the visitor. The search handle is closed on both ways out of the
 * loop.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "fs/folder_listing.h"

namespace vzn {

namespace {

// Reparse tags with this bit stand for another name (symbolic links,
// junctions); other reparse points are ordinary files and folders.
constexpr DWORD kNameSurrogateTag = 0x20000000;

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void Describe(const WIN32_FIND_DATAA& found, FolderItem& item) {
  std::memcpy(item.name, found.cFileName, std::strlen(found.cFileName) + 1);
  item.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Both tests are needed: the reserved field holds a reparse tag only when the reparse attribute
  // is set.
  item.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                (found.dwReserved0 & kNameSurrogateTag) != 0;
  item.isSpecial = false;
}

}  // namespace

static_assert(sizeof(FolderItem{}.name) >= MAX_PATH, "every found name fits an item");

bool ForEachFolderItem(const char* folder, const char* pattern, FolderItemVisitor visit,
                       void* context) {
  char search[PATH_BUFFER_SIZE];
  const int length = std::snprintf(search, sizeof search, "%s%s", folder, pattern);
  if (length < 0 || length >= static_cast<int>(sizeof search)) return false;
  WIN32_FIND_DATAA found;
  HANDLE listing = FindFirstFileA(search, &found);
  // A search that matches nothing is a success with no items; another error, such as a missing
  // folder, is a failure.
  if (listing == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool complete = true;
  do {
    // Here continue still runs FindNextFileA in the loop condition.
    if (IsDotName(found.cFileName)) continue;
    FolderItem item;
    Describe(found, item);
    if (!visit(item, context)) {
      complete = false;
      break;
    }
  } while (FindNextFileA(listing, &found));
  FindClose(listing);
  return complete;
}

}  // namespace vzn
