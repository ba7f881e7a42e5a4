// vzn extract: writes the entries that match the patterns under a folder,
// with their stored paths or (--flat) without them.
#include <cstring>

#include "cli/archive_session.h"
#include "cli/interrupt.h"

namespace vzn::cli {
namespace {

struct ExtractArguments {
  ArchiveOptions archive;
  std::string destination;  // absolute
  std::string overwrite = "always";
  bool flat = false;
  bool spaceCheck = true;
  Arguments patterns;
};

// The first plain argument is the archive and each later one a pattern, wherever the options stand
// between them. An option not handled here is offered to TakeArchiveOption before it is refused.
ExtractArguments ParseExtract(const Arguments& args) {
  ExtractArguments parsed;
  bool archiveSeen = false;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    const std::string& name = cursor.Name();
    if (!cursor.IsOption()) {
      if (archiveSeen) parsed.patterns.push_back(ToEnginePath(name));
      else parsed.archive.archive = name;
      archiveSeen = true;
    } else if (name == "-o" || name == "--output") {
      parsed.destination = cursor.Value();
    } else if (name == "--overwrite") {
      parsed.overwrite = cursor.Value();
    } else if (name == "--flat") {
      cursor.NoValue();
      parsed.flat = true;
    } else if (name == "--no-space-check") {
      cursor.NoValue();
      parsed.spaceCheck = false;
    } else if (!TakeArchiveOption(cursor, &parsed.archive)) {
      cursor.Unknown();
    }
  }
  if (!archiveSeen) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "extract needs an ARCHIVE"};
  // The same pattern that list passes when it wants the whole archive.
  if (parsed.patterns.empty()) parsed.patterns.push_back("*.*");
  const std::string given = parsed.destination.empty() ? "." : parsed.destination;
  parsed.destination = AbsoluteEnginePath(ToEnginePath(given));
  // The engine appends '\' to the folder.
  if (parsed.destination.size() >= static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + given + "': path longer than 270 bytes"};
  return parsed;
}

}  // namespace

int RunExtract(const Arguments& args) {
  const ExtractArguments parsed = ParseExtract(args);
  // Declared before the session, which is given its address, so that it is destroyed after the
  // session.
  OverwritePolicy overwrite(parsed.overwrite);
  ArchiveSession session(parsed.archive, &overwrite);
  if (parsed.spaceCheck) session.CheckSpaceUnder(parsed.destination);
  session.SetOutputFolder(parsed.destination);
  session.Open();
  // Nothing is written from an archive whose signature fails.
  session.CheckSignature();
  ArchiveHandler& archive = session.Archive();

  // Cleared first, so that fields not set below do not reach the engine with stray values.
  ExtractOptions options = {};
  options.size = sizeof options;
  options.pathMode = parsed.flat ? PATH_MODE_NAMES_ONLY : PATH_MODE_STRIP_BASE;  // no base path: paths stay whole
  // ParseExtract has kept the length below PATH_CAPACITY, so with its terminating zero the copy
  // takes at most PATH_CAPACITY bytes.
  std::memcpy(options.destination, parsed.destination.c_str(), parsed.destination.size() + 1);
  options.passOverRefusedNames = 1;
  overwrite.Apply(options);
  archive.SetOptions(OPTIONS_EXTRACTION, &options);
  // No result of SetOptions or Extract is read here; the Check after each is relied on to end the
  // command on a failure.
  session.Check();

  ArchiveList include(archive, LIST_KIND_PATTERNS);
  for (const std::string& pattern : parsed.patterns) include.AddPattern(pattern);
  // Called only now: up to this point no entry has been extracted that an abrupt end could cut
  // short, so interrupts are left to act as they did before.
  StopOnInterrupt();
  archive.Extract(include.Get(), nullptr, nullptr);
  session.Check();
  return 0;
}

}  // namespace vzn::cli
