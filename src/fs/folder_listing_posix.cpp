// Items are described with lstat, so a link is seen as the link itself.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "fs/folder_listing.h"
#include "sys/native_path.h"

namespace vzn {

namespace {

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Windows matches a name without a dot as if it ended in one, and a backslash
// escapes nothing in its patterns. Brackets keep fnmatch's meaning; the
// engine's patterns have none.
bool NameMatches(const char* name, const char* pattern) {
  constexpr int kFlags = FNM_CASEFOLD | FNM_NOESCAPE;
  if (fnmatch(pattern, name, kFlags) == 0) return true;
  if (std::strchr(name, '.') != nullptr) return false;
  char dotted[PATH_BUFFER_SIZE + 1];
  const int length = std::snprintf(dotted, sizeof dotted, "%s.", name);
  return length > 0 && length < static_cast<int>(sizeof dotted) &&
         fnmatch(pattern, dotted, kFlags) == 0;
}

// False for an item that has gone meanwhile or whose name does not fit.
bool Describe(int folder, const char* name, FolderItem& item) {
  struct stat info;
  const size_t length = std::strlen(name);
  if (length >= sizeof item.name || fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  std::memcpy(item.name, name, length + 1);
  item.isLink = S_ISLNK(info.st_mode);
  item.isFolder = S_ISDIR(info.st_mode);
  struct stat target;
  item.isSpecial = fstatat(folder, name, &target, 0) == 0 && !S_ISDIR(target.st_mode) &&
                   !S_ISREG(target.st_mode);
  return true;
}

}  // namespace

bool ForEachFolderItem(const char* folder, const char* pattern, FolderItemVisitor visit,
                       void* context) {
  char name[PATH_BUFFER_SIZE];
  if (!ToSystemPath(folder, name, sizeof name)) return false;
  DIR* listing = opendir(name[0] != '\0' ? name : ".");
  if (listing == nullptr) return false;
  bool complete = true;
  while (const dirent* entry = readdir(listing)) {
    FolderItem item;
    if (IsDotName(entry->d_name) || !NameMatches(entry->d_name, pattern) ||
        !Describe(dirfd(listing), entry->d_name, item))
      continue;
    if (!visit(item, context)) {
      complete = false;
      break;
    }
  }
  closedir(listing);
  return complete;
}

}  // namespace vzn
