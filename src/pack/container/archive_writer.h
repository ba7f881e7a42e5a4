#pragma once
// Writes archives: the writing side of the format, and the fixture factory of
// the reader's tests. Given an ArchiveDescription, the writer lays out every
// volume first, then streams the volumes out, reading each file's contents
// once for its CRC and once for its packed data.
//
// Split files: each part's 'D' block carries the packed size of that part and
// the CRC of the whole file (the reader judges the file by the last part's).
// Later parts carry neither extension blocks nor a comment; their other flags
// and fields are those of the first part. Encrypted data is split on whole
// AES blocks. Only the first volume carries the archive comment.
#include <string>
#include <vector>

#include "pack/container/archive_description.h"
#include "pack/container/archive_layout.h"
#include "pack/container/volume_sink.h"

namespace vzn {

// layout may be null. False with *error set when the description cannot be
// written (a limit of the format, a volume too small, a read or write failure).
bool WriteArchive(const ArchiveDescription& archive, VolumeSink& sink, ArchiveLayout* layout,
                  std::string* error);

// Every volume in memory.
bool BuildArchive(const ArchiveDescription& archive, std::vector<std::string>* volumes,
                  ArchiveLayout* layout, std::string* error);

// Straight to disk: the first volume at firstPath (engine form), the next ones
// named as the reader looks for them.
bool WriteArchiveFiles(const ArchiveDescription& archive, const std::string& firstPath,
                       ArchiveLayout* layout, std::string* error);

// Volumes built in memory (and perhaps damaged since) to disk, named the same way.
bool WriteVolumeFiles(const std::vector<std::string>& volumes, const std::string& firstPath,
                      std::string* error);

}  // namespace vzn
