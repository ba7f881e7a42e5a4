#pragma once
// Where create and sfx write their archive: a file of its own or an
// installer's file behind the stub, and the later volumes of a set.
#include <functional>
#include <string>
#include <vector>

#include "cli/create_options.h"
#include "cli/source_walk.h"

namespace vzn::cli {

// The engine form of an output path from the command line; a usage error
// when it does not fit a path buffer.
std::string OutputEnginePath(const std::string& nativePath);

// Refuses, before anything is written, an output that is one of the paths
// given as sources (the same file, however it is named; relative paths lie
// in sourceFolder).
void RefuseOutputAmongInputs(const std::string& outputPath, const std::string& sourceFolder, const Arguments& paths);

// Leaves out of a walk the output being written (outputPath in engine form)
// and, for a volume set, every later volume: the walk must not read them
// while they are written.
SourceFilter LeaveOutOutput(const std::string& outputPath, bool volumeSet);

struct ArchiveOutput {
  std::string firstPath;  // engine form; later volumes are named after it
  std::string prefix;     // goes into the first file ahead of the archive
  // The stored form of a walked name; unset stores the name as it is.
  std::function<std::string(const std::string& name)> storedName;
};

// Writes the files and folders of items, shaped by options, as one job of
// pack/job/archive_job.h, with its progress on the terminal. A failure
// removes every file begun, leaves the target as it was, and throws.
void WriteArchiveVolumes(const CreateOptions& options, const std::vector<SourceItem>& items,
                         const ArchiveOutput& output);

}  // namespace vzn::cli
