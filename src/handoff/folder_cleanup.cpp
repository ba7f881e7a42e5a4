#include "handoff/folder_cleanup.h"

#include <cstring>

#include "fs/file.h"
#include "fs/folder_listing.h"
#include "fs/path.h"
#include "fs/temp_name.h"
#include "handoff/path_join.h"

namespace vzn {

namespace {

constexpr size_t kShortestRemovable = 4;  // "C:\" and shorter stay

bool RemoveContents(const char* folder, const char* pattern, CleanupStatus& cleanup);

// A link goes as it is: its target, which may lie outside the tree, is not
// touched (resetting attributes would reach through the link).
bool RemoveFile(const char* path, bool isLink) {
  if (isLink) return DeletePath(path) != 0;
  if (!FileExists(path)) return true;
  ResetAttributes(path);
  return DeletePath(path) != 0;
}

bool NoteFailure(CleanupStatus& cleanup) {
  cleanup.status = RESULT_ACCESS_DENIED;
  return false;
}

// One folder's pass: its path (ending in '\') and the files' pattern.
struct Pass {
  const char* folder;
  const char* pattern;
  CleanupStatus* cleanup;
  bool failed;
};

bool Fail(Pass& pass) {
  pass.failed = true;
  return NoteFailure(*pass.cleanup);
}

bool RemoveFileItem(const FolderItem& item, void* context) {
  auto& pass = *static_cast<Pass*>(context);
  if (item.isFolder) return true;
  char path[PATH_BUFFER_SIZE];
  if (JoinPath(pass.folder, item.name, path, sizeof path) && RemoveFile(path, item.isLink))
    return true;
  return Fail(pass);
}

// A folder is emptied first; a link to one goes at once.
bool RemoveSubfolder(char* path, bool isLink, const Pass& parent) {
  if (!isLink) {
    if (AppendBackslash(path) == nullptr || !RemoveContents(path, parent.pattern, *parent.cleanup))
      return false;
    RemoveTrailingBackslash(path);
  }
  return RemoveEmptyDirectory(path);
}

bool RemoveFolderItem(const FolderItem& item, void* context) {
  auto& pass = *static_cast<Pass*>(context);
  if (!item.isFolder) return true;
  char path[PATH_BUFFER_SIZE];
  if (JoinPath(pass.folder, item.name, path, sizeof path) &&
      RemoveSubfolder(path, item.isLink, pass))
    return true;
  return Fail(pass);
}

// Files first, then every folder whatever the pattern; the first failure ends
// the pass.
bool RemoveContents(const char* folder, const char* pattern, CleanupStatus& cleanup) {
  Pass pass = {folder, pattern, &cleanup, false};
  ForEachFolderItem(folder, pattern, RemoveFileItem, &pass);
  if (pass.failed) return false;
  ForEachFolderItem(folder, "*.*", RemoveFolderItem, &pass);
  return !pass.failed;
}

void RemoveFolder(const char* path, CleanupStatus& cleanup) {
  if (std::strlen(path) >= kShortestRemovable && !RemoveEmptyDirectory(path)) NoteFailure(cleanup);
}

// The extraction folder's parent is the randomly named folder that the run
// made: a random name, '\' and "Temp", in exactly this case.
bool IsInRandomFolder(const char* path) {
  const size_t length = std::strlen(path);
  if (length < RANDOM_NAME_LENGTH + 5 || std::strcmp(path + length - 5, "\\Temp") != 0) return false;
  const char* name = path + length - 5 - RANDOM_NAME_LENGTH;
  return (name == path || name[-1] == '\\') && IsRandomName(name, RANDOM_NAME_LENGTH);
}

}  // namespace

bool RemoveFolderTree(const char* folder, const char* pattern, CleanupStatus& cleanup) {
  if (std::strlen(folder) < kShortestRemovable) return false;
  char path[PATH_BUFFER_SIZE];
  if (std::strlen(folder) >= sizeof path) return NoteFailure(cleanup);
  std::strcpy(path, folder);
  if (AppendBackslash(path) == nullptr) return NoteFailure(cleanup);
  RemoveContents(path, pattern, cleanup);
  RemoveTrailingBackslash(path);
  RemoveFolder(path, cleanup);
  if (IsInRandomFolder(path)) {
    *std::strrchr(path, '\\') = '\0';
    RemoveFolder(path, cleanup);
  }
  return cleanup.status == 0;
}

}  // namespace vzn
