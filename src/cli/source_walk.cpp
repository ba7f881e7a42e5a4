#include "cli/source_walk.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/folder_listing.h"
#include "fs/file.h"
#include "fs/file_info.h"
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

// The stored form of a command-line path: absolute paths and '..' could make
// an extraction write outside its destination, so they are refused.
std::string StoredNameOf(const std::string& argument) {
  const std::string path = ToEnginePath(argument);
  if (path.empty() || path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + argument + "': give a relative path (names are stored as given)"};
  std::string name;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + argument + "': '..' cannot be stored"};
    if (!part.empty() && part != ".") name += (name.empty() ? "" : "\\") + part;
    start = end + 1;
  }
  return name;
}

class Walk {
 public:
  explicit Walk(const SourceFilter& leaveOut) : leaveOut_(leaveOut) {}

  void AddArgument(const std::string& argument) {
    const std::string name = StoredNameOf(argument);
    if (name.empty()) {
      AddFolderContents("");  // "." stores the current folder's contents
      return;
    }
    FindData data;
    if (!GetFindData(name.c_str(), data)) throw CommandFailure{2, "cannot find '" + argument + "'"};
    Add(name, data);
  }

  std::vector<SourceItem> items;

 private:
  void Add(const std::string& name, const FindData& data) {
    if (name.size() > static_cast<size_t>(PATH_CAPACITY))
      throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + name + "': path longer than 271 bytes"};
    const bool directory = (data.attributes & ATTRIBUTE_DIRECTORY) != 0;
    if (!directory && leaveOut_(name)) return;
    if (!seen_.insert(name).second) return;
    const uint64_t size = directory ? 0 : (static_cast<uint64_t>(data.sizeHigh) << 32 | data.sizeLow);
    items.push_back({name, directory, data.attributes, DosTimeOf(data.lastWriteTime), size});
    if (directory) AddFolderContents(name);
  }

  void AddFolderContents(const std::string& folder) {
    std::vector<FolderItem> children;
    if (!ListFolder(folder, &children)) throw CommandFailure{5, "cannot read the folder '" + folder + "'"};
    std::sort(children.begin(), children.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    for (const FolderItem& child : children) {
      const std::string name = folder.empty() ? child.name : folder + "\\" + child.name;
      FindData data;
      if (child.kind == FolderItemKind::Other) {
        std::fprintf(stderr, "vzn: skipped '%s' (neither a file nor a folder)\n", name.c_str());
      } else if (!GetFindData(name.c_str(), data)) {
        throw CommandFailure{5, "cannot read '" + name + "'"};
      } else {
        Add(name, data);
      }
    }
  }

  const SourceFilter& leaveOut_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<SourceItem> WalkSources(const Arguments& paths, const SourceFilter& leaveOut) {
  Walk walk(leaveOut);
  for (const std::string& path : paths) walk.AddArgument(path);
  return std::move(walk.items);
}

}  // namespace vzn::cli
