/*
 * Turns paths into content sources that read from disk on demand. The sources made by one
 * SourceFiles share a single state: the open handle, the progress switch and the last failed path.
 * Reading from another path closes the file before it. The state has no lock, so reads must come
 * one at a time.
 */
#include "pack/job/source_files.h"

#include <algorithm>

#include "fs/file.h"

namespace vzn {

struct SourceFiles::Shared {
  explicit Shared(JobHooks* hooks) : progress(hooks) {}

  JobHooks* progress;
  bool countReads = true;
  std::string openPath;
  FileHandle file = INVALID_FILE;
  std::string failedPath;

  ~Shared() { Close(); }

  void Close() {
    if (file != INVALID_FILE) CloseFile(file);
    file = INVALID_FILE;
    openPath.clear();
  }

  bool Read(const std::string& path, uint64_t offset, uint8_t* out, size_t count) {
    if (openPath != path || file == INVALID_FILE) {
      Close();
      file = OpenFile(path.c_str(), "r");
      if (file == INVALID_FILE) return Failed(path);
      openPath = path;
      progress->Item(path);
    }
    // Callers give their own offset, and an earlier read may have left the handle elsewhere.
    if (SeekTo(file, static_cast<int64_t>(offset), SEEK_FROM_START) < 0) return Failed(path);
    while (count > 0) {
      // Pieces of at most 1 GiB keep the count within 32 bits: 2.5 GiB is asked for as 1, 1 and
      // 0.5.
      const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
      const int64_t got = ReadBytes(file, out, piece);
      if (got <= 0) return Failed(path);  // the file shrank since the walk, or the read failed
      if (countReads) progress->Advance(static_cast<uint64_t>(got));
      out += got;
      count -= static_cast<size_t>(got);
    }
    return true;
  }

  bool Failed(const std::string& path) {
    failedPath = path;
    return false;
  }
};

SourceFiles::SourceFiles(JobHooks* progress) : shared_(std::make_shared<Shared>(progress)) {}

ContentSource SourceFiles::Contents(const std::string& enginePath, uint64_t size) {
  // The source holds its own reference, so the state lives on while a source remains.
  std::shared_ptr<Shared> shared = shared_;
  return ContentSource(size, [shared, enginePath](uint64_t offset, uint8_t* out, size_t count) {
    return shared->Read(enginePath, offset, out, count);
  });
}

void SourceFiles::CountReads(bool count) { shared_->countReads = count; }

const std::string& SourceFiles::FailedPath() const { return shared_->failedPath; }

}  // namespace vzn
