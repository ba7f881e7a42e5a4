#pragma once
// One job for what `vzn create` and `vzn sfx` write: given the files to store
// and how, it compresses them, checks every packed entry, writes the volumes,
// signs each, verifies the whole, and only then puts the result in place.
// The command turns its options into a job and shows what the hooks report.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pack/container/entry_compression.h"
#include "pack/job/archive_signer.h"
#include "pack/job/job_hooks.h"

namespace vzn {

struct SourceItem {
  std::string name;      // as walked
  std::string diskPath;  // where it was found, engine form
  bool directory;
  uint32_t attributes;
  uint32_t dosTime;  // local time of the last change
  uint64_t size;
};

struct ArchiveJob {
  std::vector<SourceItem> items;
  std::string firstPath;  // engine form; later volumes are named after it
  std::string prefix;     // goes into the first file ahead of the archive
  // The stored form of a walked name; unset stores the name as it is. It may
  // throw: nothing has been written when it is called.
  std::function<std::string(const std::string& name)> storedName;

  CompressionSettings compression;
  bool solid = false;
  uint64_t volumeSize = 0;  // 0: one file
  // Files are encrypted when a password is given, the empty one included;
  // the list of entries when a directory password is given.
  std::optional<std::string> filePassword;
  uint32_t encryption = 2;
  std::optional<std::string> directoryPassword;
  std::optional<std::string> comment;
  SigningRequest signing;
  bool verify = false;  // ask the hooks to check the written archive
};

// Writes the job under a temporary name beside the target, and renames the
// finished volumes into place. A failure removes every file begun, leaves
// the target as it was, and returns false with *failure set.
bool RunArchiveJob(const ArchiveJob& job, JobHooks& hooks, JobFailure* failure);

// The bytes of the archive header block that a job writes first: an
// installer's scan must take it in whole.
uint32_t ArchiveHeaderBlockSize();

}  // namespace vzn
