// vzn create: stores files and folders in a new archive, compressed with a
// method per file, optionally solid, encrypted, split into volumes, with a
// comment, and verified by extracting it again.
#include "cli/archive_output.h"
#include "cli/command.h"
#include "cli/create_options.h"
#include "cli/option_cursor.h"
#include "cli/source_walk.h"

namespace vzn::cli {
namespace {

struct CreateArguments {
  CreateOptions options;
  std::string archive;
  Arguments paths;
};

CreateArguments ParseCreate(const Arguments& args) {
  CreateArguments parsed;
  OptionCursor cursor(args);
  bool archiveSeen = false;
  while (cursor.Next()) {
    const std::string& name = cursor.Name();
    if (!cursor.IsOption()) {
      if (archiveSeen) parsed.paths.push_back(name);
      else parsed.archive = name;
      archiveSeen = true;
    } else if (!TakeCreateOption(cursor, &parsed.options)) {
      cursor.Unknown();
    }
  }
  FinishCreateOptions(&parsed.options);
  if (!archiveSeen || parsed.paths.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "create needs an ARCHIVE and at least one PATH"};
  return parsed;
}

}  // namespace

int RunCreate(const Arguments& args) {
  const CreateArguments parsed = ParseCreate(args);
  const std::string archive = OutputEnginePath(parsed.archive);
  const std::string& sourceFolder = parsed.options.sourceFolder;
  RefuseOutputAmongInputs(archive, sourceFolder, parsed.paths);
  const bool volumeSet = parsed.options.volumeSize > 0;
  WriteArchiveVolumes(parsed.options, WalkSources(parsed.paths, sourceFolder, LeaveOutOutput(archive, volumeSet)),
                      {archive, "", {}});
  return 0;
}

}  // namespace vzn::cli
