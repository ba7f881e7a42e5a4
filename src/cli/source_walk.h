#pragma once
// What create stores: the paths it is given, walked recursively. A relative
// path is stored as given ('\'-separated); an absolute path, or one that
// climbs with '..', is stored under its last component, as other archivers
// do, so that every stored name stays relative. A source folder (-C) names
// relative paths from there instead of from the current folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "pack/job/archive_job.h"

namespace vzn::cli {

// The walk yields the job's items (SourceItem).

// Called with each file's path on disk; true leaves the file out (the
// archive that is being written lies inside a walked folder, for instance).
using SourceFilter = std::function<bool(const std::string& diskPath)>;

// Where argument lies on disk (engine form): sourceFolder (engine form,
// empty for the current folder) joined with a relative argument.
std::string SourceDiskPath(const std::string& sourceFolder, const std::string& argument);

// Each folder comes before what it holds, which follows sorted by name. A
// name reached twice (overlapping paths) is stored once. Failure 2 for a
// path that does not exist. Names that Windows cannot hold are stored, with
// a warning on standard error.
std::vector<SourceItem> WalkSources(const Arguments& paths, const std::string& sourceFolder,
                                    const SourceFilter& leaveOut);

}  // namespace vzn::cli
