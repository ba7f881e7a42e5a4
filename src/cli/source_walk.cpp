#include "cli/source_walk.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "cli/shown_text.h"
#include "cli/windows_names.h"
#include "fs/file.h"
#include "fs/file_info.h"
#include "fs/folder_listing.h"
#include "sys/file_time.h"

namespace vzn::cli {
namespace {

constexpr uint32_t kEarliestDosTime = 0x00210000;  // 1980-01-01 00:00, the first a DOS stamp holds

uint32_t DosTimeOf(FileTime lastWrite) {
  FileTime local;
  uint32_t dosTime;
  if (!UtcFileTimeToLocal(lastWrite, local) || !FileTimeToDosTime(local, dosTime)) return kEarliestDosTime;
  return dosTime;
}

bool HasDrive(const std::string& path) { return path.size() > 1 && path[1] == ':'; }

bool IsAbsolute(const std::string& path) { return (!path.empty() && path[0] == '\\') || HasDrive(path); }

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// What goes ahead of the names in a folder: "" for the current one.
std::string FolderPrefix(const std::string& folder) {
  if (folder.empty() || folder == ".") return "";
  return folder.back() == '\\' ? folder : folder + "\\";
}

// The stored form of a command-line path. An absolute path or '..' could
// make an extraction write outside its destination, so such a path keeps
// only its last component; empty when it names a folder whose contents are
// stored directly ("." or a root).
std::string StoredNameOf(const std::string& enginePath) {
  std::vector<std::string> parts;
  bool climbs = false;
  size_t start = HasDrive(enginePath) ? 2 : 0;
  while (start <= enginePath.size()) {
    const size_t end = std::min(enginePath.find('\\', start), enginePath.size());
    const std::string part = enginePath.substr(start, end - start);
    climbs = climbs || part == "..";
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (!climbs && !IsAbsolute(enginePath)) {
    std::string name;
    for (const std::string& part : parts) name = Join(name, part);
    return name;
  }
  return parts.empty() || parts.back() == ".." ? std::string() : parts.back();
}

void WarnIfWindowsCannotHold(const std::string& name) {
  if (WindowsCanHold(name)) return;
  std::fprintf(stderr, "warning: '%s': Windows cannot hold this name; stored anyway\n", ShownText(name).c_str());
}

class Walk {
 public:
  Walk(const std::string& sourceFolder, const SourceFilter& leaveOut)
      : sourceFolder_(sourceFolder), leaveOut_(leaveOut) {}

  void AddArgument(const std::string& argument) {
    if (argument.empty()) throw CommandFailure{2, "cannot find ''"};
    const std::string diskPath = SourceDiskPath(sourceFolder_, argument);
    const std::string name = StoredNameOf(ToEnginePath(argument));
    CheckLength(diskPath);
    if (name.empty()) return AddFolderContents("", diskPath);
    FindData data;
    if (!GetFindData(diskPath.c_str(), data)) throw CommandFailure{2, "cannot find '" + argument + "'"};
    Add(name, diskPath, data);
  }

  std::vector<SourceItem> items;

 private:
  // The file layer takes paths of at most 271 bytes, stored or on disk.
  static void CheckLength(const std::string& path) {
    if (path.size() > static_cast<size_t>(PATH_CAPACITY))
      throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + ToNativePath(path) + "': path longer than 271 bytes"};
  }

  void Add(const std::string& name, const std::string& diskPath, const FindData& data) {
    CheckLength(name);
    CheckLength(diskPath);
    const bool directory = (data.attributes & ATTRIBUTE_DIRECTORY) != 0;
    if (!directory && leaveOut_(diskPath)) return;
    if (!FirstTimeSeen(name, diskPath, directory)) return;
    WarnIfWindowsCannotHold(name);
    const uint64_t size = directory ? 0 : (static_cast<uint64_t>(data.sizeHigh) << 32 | data.sizeLow);
    items.push_back({name, diskPath, directory, data.attributes, DosTimeOf(data.lastWriteTime), size});
    if (directory) AddFolderContents(name, diskPath);
  }

  // Overlapping arguments reach one file twice: it is stored once. Two
  // different files under one name (/a/x and /b/x both store x) would leave
  // one of them out unnoticed, so that is refused; folders merge.
  bool FirstTimeSeen(const std::string& name, const std::string& diskPath, bool directory) {
    const auto [at, inserted] = seen_.emplace(name, PathIdentity(diskPath));
    if (inserted || directory || at->second == PathIdentity(diskPath)) return inserted;
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + ToNativePath(at->second) + "' and '" + ToNativePath(diskPath) +
                                                       "' would both be stored as '" + ToNativePath(name) + "'"};
  }

  static bool Collect(const FolderItem& item, void* context) {
    static_cast<std::vector<FolderItem>*>(context)->push_back(item);
    return true;
  }

  void AddFolderContents(const std::string& name, const std::string& diskFolder) {
    std::vector<FolderItem> children;
    const std::string prefix = FolderPrefix(diskFolder);
    if (!ForEachFolderItem(prefix.c_str(), "*", Collect, &children))
      throw CommandFailure{5, "cannot read the folder '" + ToNativePath(diskFolder) + "'"};
    std::sort(children.begin(), children.end(),
              [](const FolderItem& a, const FolderItem& b) { return std::string(a.name) < b.name; });
    for (const FolderItem& child : children) AddChild(Join(name, child.name), prefix + child.name, child);
  }

  // A link to a file is stored as the file it names; a link to a folder
  // could lead back up the tree and is not followed; devices, pipes and
  // sockets are nothing to store.
  void AddChild(const std::string& name, const std::string& diskPath, const FolderItem& child) {
    FindData data;
    const bool found = !child.isSpecial && GetFindData(diskPath.c_str(), data);
    if (found && !(child.isLink && (data.attributes & ATTRIBUTE_DIRECTORY) != 0)) return Add(name, diskPath, data);
    if (found || child.isLink || child.isSpecial) {
      std::fprintf(stderr, "vzn: skipped '%s' (neither a file nor a folder)\n", ShownText(ToNativePath(diskPath)).c_str());
      return;
    }
    throw CommandFailure{5, "cannot read '" + ToNativePath(diskPath) + "'"};
  }

  const std::string& sourceFolder_;
  const SourceFilter& leaveOut_;
  std::map<std::string, std::string> seen_;  // stored name: identity on disk
};

}  // namespace

std::string SourceDiskPath(const std::string& sourceFolder, const std::string& argument) {
  std::string path = ToEnginePath(argument);
  // "folder/" names the folder; a root keeps its separator.
  while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && HasDrive(path))) path.pop_back();
  if (IsAbsolute(path)) return path;
  return path == "." ? sourceFolder : Join(sourceFolder, path);
}

std::vector<SourceItem> WalkSources(const Arguments& paths, const std::string& sourceFolder,
                                    const SourceFilter& leaveOut) {
  Walk walk(sourceFolder, leaveOut);
  for (const std::string& path : paths) walk.AddArgument(path);
  return std::move(walk.items);
}

}  // namespace vzn::cli
