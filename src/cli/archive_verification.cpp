/*
 * Proves a finished archive by reading it back: ExtractInto unpacks it through an ArchiveSession
 * into a ScratchFolder, and SameContents then compares each source file with its extracted copy.
 * The folder object lives as long as VerifyArchive runs, so the clean-up happens on success and on
 * a throw alike. A failed extraction ends the run before any comparison, while differing files are
 * all named first and then counted into one failure.
 */
#include "cli/archive_verification.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/archive_session.h"
#include "cli/command.h"
#include "pack/container/private_temp_folder.h"
#include "sys/result_code.h"

namespace vzn::cli {
namespace {

// The folder that the archive is extracted into, removed with everything in
// it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string error;
    if (!CreatePrivateTempFolder(&path_, &error)) throw CommandFailure{5, error};
  }
  ~ScratchFolder() {
    namespace fs = std::filesystem;
    const fs::path root = ToNativePath(path_);
    // The error code keeps filesystem errors from throwing out of the destructor, which would end
    // the program.
    std::error_code ignored;
    // Extracted files keep a read-only attribute, which stops their removal on Windows.
    for (fs::recursive_directory_iterator it(root, ignored), end; !ignored && it != end; it.increment(ignored))
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  // A copy would share path_, and the first destructor to run would delete the folder under the
  // other.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // With the trailing '\'.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void ExtractInto(const CreateOptions& options, const ArchiveOutput& output, const std::string& folder) {
  ArchiveOptions archiveOptions;
  archiveOptions.archive = ToNativePath(output.firstPath);
  archiveOptions.passwords = options.passwords;
  ArchiveSession session(archiveOptions, nullptr);
  session.Open();
  ExtractOptions extract = {};
  extract.size = sizeof extract;
  extract.pathMode = PATH_MODE_STRIP_BASE;  // no base path: stored paths stay whole
  extract.overwriteWithoutAsking = 1;
  const std::string destination = folder.substr(0, folder.size() - 1);  // the engine appends the '\'
  std::memcpy(extract.destination, destination.c_str(), destination.size() + 1);
  session.Archive().SetOptions(OPTIONS_EXTRACTION, &extract);
  // The session's archive holds the result code and Check turns it into a throw, so refused
  // options stop here, before extraction starts.
  session.Check();
  ArchiveList everything(session.Archive(), LIST_KIND_PATTERNS);
  everything.AddPattern("*.*");
  session.Archive().Extract(everything.Get(), nullptr, nullptr);
  session.Check();
}

bool SameContents(const std::string& nativeA, const std::string& nativeB) {
  std::ifstream a(nativeA, std::ios::binary), b(nativeB, std::ios::binary);
  if (!a || !b) return false;
  static constexpr std::streamsize kChunk = 1 << 16;
  std::string chunkA(kChunk, '\0'), chunkB(kChunk, '\0');
  for (;;) {
    a.read(&chunkA[0], kChunk);
    b.read(&chunkB[0], kChunk);
    const std::streamsize count = a.gcount();
    if (count != b.gcount() || chunkA.compare(0, count, chunkB, 0, count) != 0) return false;
    // A short chunk marks the end of both files, as the counts are equal here. Files of exactly
    // 65536 bytes fill the first round and end on the second, where both reads give 0.
    if (count < kChunk) return true;
  }
}

}  // namespace

void VerifyArchive(const CreateOptions& options, const std::vector<SourceItem>& items, const ArchiveOutput& output) {
  const ScratchFolder folder;
  try {
    ExtractInto(options, output, folder.Path());
  } catch (CommandFailure& failure) {
    // Changes the message in place and rethrows the same object, so the caller still sees the
    // original result code.
    failure.message = "the written archive does not extract: " + failure.message;
    throw;
  }
  size_t files = 0, differing = 0;
  for (const SourceItem& item : items) {
    // Folders have no contents to compare, so they are left out of both counts.
    if (item.directory) continue;
    ++files;
    const std::string stored = output.storedName ? output.storedName(item.name) : item.name;
    if (SameContents(ToNativePath(item.diskPath), ToNativePath(folder.Path() + stored))) continue;
    ++differing;
    std::printf("DIFFERS %s\n", ToNativePath(item.diskPath).c_str());
  }
  if (differing == 0) {
    std::printf("verified: %zu file%s identical to the sources\n", files, files == 1 ? "" : "s");
    return;
  }
  throw CommandFailure{RESULT_INVALID_DATA, std::to_string(differing) + " of " + std::to_string(files) +
                                         " files do not extract to their sources"};
}

}  // namespace vzn::cli
