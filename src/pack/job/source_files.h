#pragma once
// The contents of the files that a job stores. The writer reads them one
// after another (once for the CRC, once for the data), so one open handle at
// a time serves all of them, and a tree of many thousand files never runs out
// of handles.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/container/content_source.h"
#include "pack/job/job_hooks.h"

namespace vzn {

class SourceFiles {
 public:
  // progress advances with every byte read (while reads count) and shows
  // the file in hand.
  explicit SourceFiles(JobHooks* progress);

  // Whether reads advance the progress: not while compression, which reads
  // ahead of its threads, reports the bytes that it has encoded instead.
  void CountReads(bool count);

  // enginePath's contents, size bytes long as the walk found it; a read past
  // the file's end fails.
  ContentSource Contents(const std::string& enginePath, uint64_t size);
  // The file that could not be read last, empty when none failed.
  const std::string& FailedPath() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vzn
