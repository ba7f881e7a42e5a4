#pragma once
// What create stores: the paths it is given, walked recursively. Stored names
// are the paths as given, relative and '\'-separated; they double as the
// paths on disk, relative to the current folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vzn::cli {

struct SourceItem {
  std::string name;
  bool directory;
  uint32_t attributes;
  uint32_t dosTime;  // local time of the last change
  uint64_t size;
};

// Called with each file's name; true leaves the file out (the archive that
// is being written lies inside a walked folder, for instance).
using SourceFilter = std::function<bool(const std::string& name)>;

// Each folder comes before what it holds, which follows sorted by name. A
// name reached twice (overlapping paths) is stored once. Usage error for an
// absolute path or one with '..'; failure 2 for a path that does not exist.
std::vector<SourceItem> WalkSources(const Arguments& paths, const SourceFilter& leaveOut);

}  // namespace vzn::cli
