// vzn create: stores files and folders in a new archive (the stored method
// for now), optionally solid, encrypted, split into volumes, with a comment.
#include <cstdio>
#include <optional>
#include <utility>
#include <variant>

#include "cli/command.h"
#include "cli/option_cursor.h"
#include "cli/progress_bar.h"
#include "cli/size_text.h"
#include "cli/source_files.h"
#include "cli/source_walk.h"
#include "fs/file.h"
#include "pack/archive_writer.h"
#include "pack/volume_names.h"
#include "pack/volume_sink.h"

namespace vzn::cli {
namespace {

struct CreateOptions {
  bool solid = false;
  std::string password;
  uint32_t encryption = 2;  // AES-256 unless --aes says otherwise
  std::optional<std::string> aes;
  std::string directoryPassword;
  uint64_t volumeSize = 0;
  std::optional<std::string> comment;
  std::string archive;
  Arguments paths;
};

void CheckMethod(const std::string& method) {
  if (method != "store" && method != "0")
    throw CommandFailure{USAGE_ERROR, "method '" + method + "' is not available yet: only 'store' (0)"};
}

void CheckPassword(const std::string& password, const std::string& option) {
  if (password.empty() || password.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{USAGE_ERROR, option + ": a password has 1 to 271 bytes"};
}

CreateOptions ParseCreate(const Arguments& args) {
  CreateOptions options;
  OptionCursor cursor(args);
  bool archiveSeen = false;
  while (cursor.Next()) {
    const std::string& name = cursor.Name();
    if (!cursor.IsOption()) {
      if (archiveSeen) options.paths.push_back(name);
      else options.archive = name;
      archiveSeen = true;
    } else if (name == "-m" || name == "--method") {
      CheckMethod(cursor.Value());
    } else if (name == "--solid") {
      cursor.NoValue();
      options.solid = true;
    } else if (name == "-p" || name == "--password") {
      options.password = cursor.Value();
      CheckPassword(options.password, name);
    } else if (name == "--aes") {
      options.aes = cursor.Value();
    } else if (name == "--dir-password") {
      options.directoryPassword = cursor.Value();
      CheckPassword(options.directoryPassword, name);
    } else if (name == "--volume-size") {
      options.volumeSize = ParseSize(cursor.Value(), name);
      if (options.volumeSize == 0) throw CommandFailure{USAGE_ERROR, "--volume-size must be above 0"};
    } else if (name == "--comment") {
      options.comment = cursor.Value();
    } else {
      cursor.Unknown();
    }
  }
  if (options.aes) {
    if (*options.aes != "128" && *options.aes != "256")
      throw CommandFailure{USAGE_ERROR, "--aes takes 128 or 256"};
    if (options.password.empty()) throw CommandFailure{USAGE_ERROR, "--aes needs -p PW"};
    options.encryption = *options.aes == "128" ? 1 : 2;
  }
  if (!archiveSeen || options.paths.empty())
    throw CommandFailure{USAGE_ERROR, "create needs an ARCHIVE and at least one PATH"};
  return options;
}

// The archive being written, and for a set also every later volume: a walk
// of the folder that holds them must not read them while they are written.
class OwnOutput {
 public:
  OwnOutput(const std::string& archive, bool volumeSet)
      : archive_(PathIdentity(archive)), volumeSet_(volumeSet) {
    const size_t dot = archive_.rfind('.');
    const size_t slash = archive_.rfind('\\');
    stem_ = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? archive_.substr(0, dot)
                                                                                     : archive_;
  }

  bool operator()(const std::string& name) const {
    const std::string path = PathIdentity(name);
    if (path == archive_) return true;
    if (!volumeSet_ || path.size() < stem_.size() + 4 || path.compare(0, stem_.size(), stem_) != 0 ||
        path[stem_.size()] != '.')
      return false;
    return path.find_first_not_of("0123456789", stem_.size() + 1) == std::string::npos;
  }

 private:
  std::string archive_;
  std::string stem_;
  bool volumeSet_;
};

// Counts the volumes begun, so that a failed create removes what it wrote,
// and tells a volume that cannot be created (5) from a write that fails (101).
class CountingSink : public VolumeSink {
 public:
  explicit CountingSink(const std::string& firstPath) : files_(firstPath) {}

  bool BeginVolume(uint32_t index, std::string* error) override {
    if (!files_.BeginVolume(index, error)) return Fail(5);
    ++begun_;
    return true;
  }
  bool Write(const uint8_t* bytes, size_t count, std::string* error) override {
    return files_.Write(bytes, count, error) || Fail(101);
  }
  bool EndVolume(std::string* error) override { return files_.EndVolume(error) || Fail(101); }

  uint32_t Begun() const { return begun_; }
  int FailureCode() const { return failure_; }

 private:
  bool Fail(int code) {
    failure_ = code;
    return false;
  }

  FileVolumeSink files_;
  uint32_t begun_ = 0;
  int failure_ = 0;
};

ArchiveDescription BuildDescription(const CreateOptions& options, const std::vector<SourceItem>& items,
                                    SourceFiles& files) {
  ArchiveDescription archive;
  archive.solid = options.solid;
  archive.multiVolume = options.volumeSize > 0;
  archive.volumeSize = options.volumeSize;
  archive.encryptedHeaders = !options.directoryPassword.empty();
  archive.directoryPassword = options.directoryPassword;
  if (options.comment) archive.archiveComment = CommentText{*options.comment, CommentEncoding::Ansi};
  for (const SourceItem& item : items) {
    EntryDescription entry = item.directory ? DirectoryEntry(item.name)
                                            : FileEntry(item.name, files.Contents(item.name, item.size));
    entry.attributes = item.attributes;
    entry.dosTime = item.dosTime;
    if (!item.directory && !options.password.empty()) {
      entry.encryption = options.encryption;
      entry.password = options.password;
    }
    archive.items.emplace_back(std::in_place_type<EntryDescription>, std::move(entry));
  }
  return archive;
}

void RemoveVolumes(const std::string& firstPath, uint32_t count) {
  std::string path;
  for (uint32_t k = 0; k < count; ++k)
    if (VolumeName(firstPath, k, &path)) DeletePath(path.c_str());
}

}  // namespace

int RunCreate(const Arguments& args) {
  const CreateOptions options = ParseCreate(args);
  const std::string archive = ToEnginePath(options.archive);
  if (archive.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{USAGE_ERROR, "'" + options.archive + "': path longer than 271 bytes"};
  const std::vector<SourceItem> items = WalkSources(options.paths, OwnOutput(archive, options.volumeSize > 0));
  uint64_t total = 0;
  for (const SourceItem& item : items) total += item.size;

  ProgressBar progress;
  progress.Start(2 * total);  // each file is read twice: for its CRC, then for its data
  SourceFiles files(&progress);
  CountingSink sink(archive);
  std::string error;
  const bool written = WriteArchive(BuildDescription(options, items, files), sink, nullptr, &error);
  progress.Finish();
  if (written) return 0;
  RemoveVolumes(archive, sink.Begun());
  if (!files.FailedPath().empty()) throw CommandFailure{5, "cannot read '" + files.FailedPath() + "'"};
  throw CommandFailure{sink.FailureCode() != 0 ? sink.FailureCode() : 8, error};
}

}  // namespace vzn::cli
