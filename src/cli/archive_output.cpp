#include "cli/archive_output.h"

#include <cstdio>
#include <random>
#include <utility>
#include <variant>

#include "cli/archive_signing.h"
#include "cli/archive_verification.h"
#include "cli/progress_bar.h"
#include "cli/source_files.h"
#include "fs/file.h"
#include "fs/file_identity.h"
#include "fs/path.h"
#include "pack/container/archive_writer.h"
#include "pack/container/block_format.h"
#include "pack/container/entry_compression.h"
#include "pack/encode/method_choice.h"
#include "pack/container/volume_names.h"
#include "pack/container/volume_sink.h"

namespace vzn::cli {
namespace {

class OwnOutput {
 public:
  OwnOutput(const std::string& output, bool volumeSet) : output_(PathIdentity(output)), volumeSet_(volumeSet) {
    const size_t dot = output_.rfind('.');
    const size_t slash = output_.rfind('\\');
    stem_ = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? output_.substr(0, dot)
                                                                                     : output_;
  }

  bool operator()(const std::string& name) const {
    const std::string path = PathIdentity(name);
    if (path == output_) return true;
    if (!volumeSet_ || path.size() < stem_.size() + 4 || path.compare(0, stem_.size(), stem_) != 0 ||
        path[stem_.size()] != '.')
      return false;
    return path.find_first_not_of("0123456789", stem_.size() + 1) == std::string::npos;
  }

 private:
  std::string output_;
  std::string stem_;
  bool volumeSet_;
};

// Puts the prefix into the first file ahead of the archive, counts the
// volumes begun, so that a failure removes what was written, and tells a
// volume that cannot be created (5) from a write that fails (101).
class CountingSink : public VolumeSink {
 public:
  CountingSink(const std::string& firstPath, const std::string& prefix) : files_(firstPath), prefix_(prefix) {}

  bool BeginVolume(uint32_t index, std::string* error) override {
    if (!files_.BeginVolume(index, error)) return Fail(5);
    ++begun_;
    return index != 0 || Write(reinterpret_cast<const uint8_t*>(prefix_.data()), prefix_.size(), error);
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
  const std::string& prefix_;
  uint32_t begun_ = 0;
  int failure_ = 0;
};

ArchiveDescription BuildDescription(const CreateOptions& options, const std::vector<SourceItem>& items,
                                    const ArchiveOutput& output, SourceFiles& files) {
  ArchiveDescription archive;
  archive.solid = options.solid;
  archive.multiVolume = options.volumeSize > 0;
  archive.volumeSize = options.volumeSize;
  archive.encryptedHeaders = options.passwords.directory.has_value();
  archive.directoryPassword = options.passwords.directory.value_or("");
  if (options.comment) archive.archiveComment = CommentText{*options.comment, CommentEncoding::Ansi};
  if (!options.signKeyPath.empty()) {
    // The signature covers the archive header, so the flag goes in first;
    // every volume must still hold the block that signing adds.
    archive.extraFlags |= ARCHIVE_SIGNED;
    if (archive.multiVolume && archive.volumeSize <= ArchiveSigner::GROWTH)
      throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--volume-size is too small for a signed archive"};
    if (archive.multiVolume) archive.volumeSize -= ArchiveSigner::GROWTH;
  }
  for (const SourceItem& item : items) {
    const std::string name = output.storedName ? output.storedName(item.name) : item.name;
    EntryDescription entry =
        item.directory ? DirectoryEntry(name) : FileEntry(name, files.Contents(item.diskPath, item.size));
    entry.attributes = item.attributes;
    entry.dosTime = item.dosTime;
    if (!item.directory && options.passwords.file) {
      entry.encryption = options.encryption;
      entry.password = *options.passwords.file;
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

// Every volume carries its own signature over its own bytes (the first one's
// covers the installer program and payload in front of it). A failure removes
// the whole set, as a failed write does.
void SignEveryVolume(const ArchiveSigner& signer, const std::string& firstPath, uint32_t count) {
  std::string path;
  try {
    for (uint32_t k = 0; k < count; ++k) {
      if (!VolumeName(firstPath, k, &path)) throw CommandFailure{8, "no name for volume " + std::to_string(k + 1)};
      signer.Sign(path);
    }
  } catch (const CommandFailure&) {
    RemoveVolumes(firstPath, count);
    throw;
  }
}

// A source that could not be read explains a failure best.
[[noreturn]] void FailWriting(const SourceFiles& files, int code, const std::string& error) {
  if (!files.FailedPath().empty()) throw CommandFailure{5, "cannot read '" + files.FailedPath() + "'"};
  throw CommandFailure{code, error};
}

// Encodes the files, reading each once; a warning clears the progress line first.
void CompressFiles(const CreateOptions& options, ArchiveDescription& archive, SourceFiles& files,
                   ProgressBar& progress) {
  CompressionSettings settings = options.compression;
  settings.onWarning = [&progress](const std::string& warning) {
    progress.Finish();
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  };
  std::string error;
  if (!CompressEntries(archive, settings, &error)) FailWriting(files, 8, error);
}

// What the writer reads of the sources: the files that are stored, and
// before that the CRC of each whose CRC compression did not take already.
uint64_t WriterReads(const ArchiveDescription& archive) {
  uint64_t total = 0;
  for (const ArchiveItem& item : archive.items) {
    const EntryDescription* entry = std::get_if<EntryDescription>(&item);
    if (entry != nullptr && !entry->directory && !entry->packed)
      total += entry->contents.Size() * (entry->crc ? 1 : 2);
  }
  return total;
}

// An archive that fails verification is not left behind as if it were good.
void VerifyOrRemove(const CreateOptions& options, const std::vector<SourceItem>& items, const ArchiveOutput& output,
                    uint32_t volumes) {
  try {
    VerifyArchive(options, items, output);
  } catch (CommandFailure& failure) {
    RemoveVolumes(output.firstPath, volumes);
    failure.message += "; the output was removed";
    throw;
  }
}

// A name beside the target that no file has: the target's stem with a
// random mark, and its extension, so that later volumes follow from it as
// they follow from the target.
std::string TemporaryFirstPath(const std::string& firstPath) {
  const char* path = firstPath.c_str();
  const char* dot = FindExtension(FileNamePart(path));
  const size_t stem = dot != nullptr ? static_cast<size_t>(dot - path) : firstPath.size();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(random()));
    const std::string candidate = firstPath.substr(0, stem) + mark + firstPath.substr(stem);
    if (candidate.size() <= static_cast<size_t>(PATH_CAPACITY) - 4 && !FileExists(candidate.c_str())) return candidate;
  }
  throw CommandFailure{5, "no free name for a temporary file beside '" + ToNativePath(firstPath) + "'"};
}

// Gives every finished volume its name; a failure removes what is left.
void MoveIntoPlace(const std::string& temporaryFirst, const std::string& firstPath, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    std::string from;
    std::string to;
    if (!VolumeName(temporaryFirst, k, &from) || !VolumeName(firstPath, k, &to) ||
        !ReplaceFileWith(to.c_str(), from.c_str())) {
      RemoveVolumes(temporaryFirst, count);
      throw CommandFailure{5, "cannot write '" + ToNativePath(to.empty() ? firstPath : to) + "'"};
    }
  }
}

}  // namespace

void RefuseOutputAmongInputs(const std::string& outputPath, const std::string& sourceFolder, const Arguments& paths) {
  for (const std::string& path : paths)
    if (SameFile(outputPath.c_str(), SourceDiskPath(sourceFolder, path).c_str()))
      throw CommandFailure{RESULT_INVALID_ARGUMENTS,
                           "'" + path + "' is the output and one of the inputs: nothing was written"};
}

std::string OutputEnginePath(const std::string& nativePath) {
  const std::string path = ToEnginePath(nativePath);
  if (path.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + nativePath + "': path longer than 271 bytes"};
  return path;
}

SourceFilter LeaveOutOutput(const std::string& outputPath, bool volumeSet) {
  return OwnOutput(outputPath, volumeSet);
}

void WriteArchiveVolumes(const CreateOptions& options, const std::vector<SourceItem>& items,
                         const ArchiveOutput& output) {
  uint64_t total = 0;
  for (const SourceItem& item : items) total += item.size;
  ProgressBar progress;
  const ArchiveSigner signer(options);
  SourceFiles files(&progress);
  // Written, signed and verified under a temporary name; only a complete
  // archive replaces what the target held.
  ArchiveOutput temporary = output;
  temporary.firstPath = TemporaryFirstPath(output.firstPath);
  CountingSink sink(temporary.firstPath, output.prefix);
  std::string error;
  bool written = false;
  {
    // The packed data lives in a temporary file until the description goes.
    ArchiveDescription archive = BuildDescription(options, items, output, files);
    if (options.compression.method != METHOD_STORED) {
      progress.Start(total);
      CompressFiles(options, archive, files, progress);
    }
    progress.Start(WriterReads(archive));
    written = WriteArchive(archive, sink, nullptr, &error);
    progress.Finish();
  }
  if (written && signer.Active()) SignEveryVolume(signer, temporary.firstPath, sink.Begun());
  if (written && options.verify) VerifyOrRemove(options, items, temporary, sink.Begun());
  if (written) return MoveIntoPlace(temporary.firstPath, output.firstPath, sink.Begun());
  RemoveVolumes(temporary.firstPath, sink.Begun());
  FailWriting(files, sink.FailureCode() != 0 ? sink.FailureCode() : 8, error);
}

uint32_t ArchiveHeaderBlockSize() {
  return BLOCK_HEADER_SIZE + ARCHIVE_MAGIC_SIZE + static_cast<uint32_t>(ArchiveDescription().headerTail.size());
}

}  // namespace vzn::cli
