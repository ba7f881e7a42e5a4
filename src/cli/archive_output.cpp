/*
 * Turns the options, the walked items and an output description into one archive job, runs it, and
 * turns its failure into a CommandFailure. While the job runs, it calls back into a hooks object
 * for progress, warnings, path conversion and the check of the written archive. The path checks
 * stand apart from the job: they need only the output path and the sources, and belong before the
 * walk and the write.
 */
#include "cli/archive_output.h"

#include <cstdio>

#include "cli/archive_verification.h"
#include "cli/progress_bar.h"
#include "fs/file.h"
#include "fs/file_identity.h"
#include "pack/job/archive_job.h"

namespace vzn::cli {
namespace {

// Answers true for a name to leave out: the output itself and, for a set, its stem followed by a
// dot and digits. Both sides go through PathIdentity, so they are compared in the same form.
class OwnOutput {
 public:
  OwnOutput(const std::string& output, bool volumeSet) : output_(PathIdentity(output)), volumeSet_(volumeSet) {
    // A dot starts an extension only after the last backslash: 'a\out.vzn' has the stem 'a\out',
    // while 'a.b\out' is its own stem.
    const size_t dot = output_.rfind('.');
    const size_t slash = output_.rfind('\\');
    stem_ = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? output_.substr(0, dot)
                                                                                     : output_;
  }

  bool operator()(const std::string& name) const {
    const std::string path = PathIdentity(name);
    if (path == output_) return true;
    // Four more characters than the stem mean a dot and at least three digits: with the stem
    // 'out', 'out.001' passes and 'out.01' does not. The length test must come first, as it keeps
    // the index of the dot inside the string.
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

// Progress on the terminal's line, warnings on standard error, and --verify
// by the engine, as extraction reads the archive.
class CommandHooks : public JobHooks {
 public:
  // Options, items and output are kept by reference and must outlive the hooks.
  CommandHooks(const CreateOptions& options, const std::vector<SourceItem>& items, const ArchiveOutput& output)
      : options_(options), items_(items), output_(output) {}

  void Start(uint64_t total) override { progress_.Start(total); }
  void Item(const std::string& enginePath) override { progress_.SetItem(enginePath); }
  void Advance(uint64_t bytes) override { progress_.Advance(bytes); }
  void Finish() override { progress_.Finish(); }
  void Warning(const std::string& text) override {
    progress_.Finish();
    std::fprintf(stderr, "warning: %s\n", text.c_str());
  }
  std::string NativePath(const std::string& enginePath) const override { return ToNativePath(enginePath); }
  bool Verify(const std::string& firstPath, JobFailure* failure) override {
    // The copy takes the path that the job passes in, which need not be output_.firstPath; prefix
    // and storedName stay the same.
    ArchiveOutput written = output_;
    written.firstPath = firstPath;
    try {
      VerifyArchive(options_, items_, written);
      return true;
    } catch (const CommandFailure& verification) {
      *failure = {verification.code, verification.message};
      return false;
    }
  }

 private:
  const CreateOptions& options_;
  const std::vector<SourceItem>& items_;
  const ArchiveOutput& output_;
  ProgressBar progress_;
};

ArchiveJob MakeJob(const CreateOptions& options, const std::vector<SourceItem>& items, const ArchiveOutput& output) {
  ArchiveJob job;
  job.items = items;
  job.firstPath = output.firstPath;
  job.prefix = output.prefix;
  job.storedName = output.storedName;
  job.compression = options.compression;
  job.solid = options.solid;
  job.volumeSize = options.volumeSize;
  job.filePassword = options.passwords.file;
  job.encryption = options.encryption;
  job.directoryPassword = options.passwords.directory;
  job.comment = options.comment;
  job.signing = {options.signKeyPath, options.certificatePath, options.digest};
  job.verify = options.verify;
  return job;
}

}  // namespace

void RefuseOutputAmongInputs(const std::string& outputPath, const std::string& sourceFolder, const Arguments& paths) {
  for (const std::string& path : paths)
    if (SameFile(outputPath.c_str(), SourceDiskPath(sourceFolder, path).c_str()))
      throw CommandFailure{RESULT_INVALID_ARGUMENTS,
                           "'" + path + "' is the output and one of the inputs: nothing was written"};
}

// The length is measured after the conversion, because the engine form is what has to fit; exactly
// PATH_CAPACITY bytes are still accepted.
std::string OutputEnginePath(const std::string& nativePath) {
  const std::string path = ToEnginePath(nativePath);
  if (path.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + nativePath + "': path longer than 271 bytes"};
  return path;
}

// The predicate holds its own strings, so it does not depend on outputPath after the return.
SourceFilter LeaveOutOutput(const std::string& outputPath, bool volumeSet) {
  return OwnOutput(outputPath, volumeSet);
}

void WriteArchiveVolumes(const CreateOptions& options, const std::vector<SourceItem>& items,
                         const ArchiveOutput& output) {
  CommandHooks hooks(options, items, output);
  JobFailure failure;
  if (!RunArchiveJob(MakeJob(options, items, output), hooks, &failure))
    throw CommandFailure{failure.code, failure.message};
}

}  // namespace vzn::cli
