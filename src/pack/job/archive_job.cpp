#include "pack/job/archive_job.h"

#include <utility>
#include <variant>

#include "pack/container/archive_writer.h"
#include "pack/container/block_format.h"
#include "pack/container/volume_names.h"
#include "pack/encode/method_choice.h"
#include "pack/job/source_files.h"
#include "pack/job/staged_volumes.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

bool DescribeArchive(const ArchiveJob& job, SourceFiles& files, ArchiveDescription* archive,
                     JobFailure* failure) {
  archive->solid = job.solid;
  archive->multiVolume = job.volumeSize > 0;
  archive->volumeSize = job.volumeSize;
  archive->encryptedHeaders = job.directoryPassword.has_value();
  archive->directoryPassword = job.directoryPassword.value_or("");
  if (job.comment) archive->archiveComment = CommentText{*job.comment, CommentEncoding::Ansi};
  if (!job.signing.keyPath.empty()) {
    // The signature covers the archive header, so the flag goes in first;
    // every volume must still hold the block that signing adds.
    archive->extraFlags |= ARCHIVE_SIGNED;
    if (archive->multiVolume && archive->volumeSize <= ArchiveSigner::GROWTH) {
      *failure = {RESULT_INVALID_ARGUMENTS, "--volume-size is too small for a signed archive"};
      return false;
    }
    if (archive->multiVolume) archive->volumeSize -= ArchiveSigner::GROWTH;
  }
  for (const SourceItem& item : job.items) {
    const std::string name = job.storedName ? job.storedName(item.name) : item.name;
    EntryDescription entry =
        item.directory ? DirectoryEntry(name) : FileEntry(name, files.Contents(item.diskPath, item.size));
    entry.attributes = item.attributes;
    entry.dosTime = item.dosTime;
    if (!item.directory && job.filePassword) {
      entry.encryption = job.encryption;
      entry.password = *job.filePassword;
    }
    archive->items.emplace_back(std::in_place_type<EntryDescription>, std::move(entry));
  }
  return true;
}

// A source that could not be read explains a failure best.
bool FailWriting(const SourceFiles& files, int code, const std::string& error, JobFailure* failure) {
  if (!files.FailedPath().empty()) *failure = {5, "cannot read '" + files.FailedPath() + "'"};
  else *failure = {code, error};
  return false;
}

// Encodes the files, reading each once; the progress counts the bytes
// encoded, across the threads.
bool CompressFiles(const ArchiveJob& job, ArchiveDescription& archive, SourceFiles& files, JobHooks& hooks,
                   JobFailure* failure) {
  CompressionSettings settings = job.compression;
  settings.onWarning = [&hooks](const std::string& warning) { hooks.Warning(warning); };
  settings.onProgress = [&hooks](uint64_t bytes) { hooks.Advance(bytes); };
  std::string error;
  files.CountReads(false);
  const bool compressed = CompressEntries(archive, settings, &error);
  files.CountReads(true);
  return compressed || FailWriting(files, 8, error, failure);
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

// Compresses and writes; the packed data lives in a temporary file until the
// description goes, at the end of this step.
bool CompressAndWrite(const ArchiveJob& job, SourceFiles& files, StagedVolumes& volumes, JobHooks& hooks,
                      JobFailure* failure) {
  uint64_t total = 0;
  for (const SourceItem& item : job.items) total += item.size;
  ArchiveDescription archive;
  if (!DescribeArchive(job, files, &archive, failure)) return false;
  if (job.compression.method != METHOD_STORED) {
    hooks.Start(total);
    if (!CompressFiles(job, archive, files, hooks, failure)) return false;
  }
  hooks.Start(WriterReads(archive));
  std::string error;
  const bool written = WriteArchive(archive, volumes, nullptr, &error);
  hooks.Finish();
  return written || FailWriting(files, volumes.FailureCode() != 0 ? volumes.FailureCode() : 8, error, failure);
}

// Every volume carries its own signature over its own bytes (the first one's
// covers the installer program and payload in front of it).
bool SignEveryVolume(const ArchiveSigner& signer, const std::string& firstPath, uint32_t count,
                     const JobHooks& hooks, JobFailure* failure) {
  std::string path;
  for (uint32_t k = 0; k < count; ++k) {
    if (!VolumeName(firstPath, k, &path)) {
      *failure = {8, "no name for volume " + std::to_string(k + 1)};
      return false;
    }
    if (!signer.Sign(hooks.NativePath(path), failure)) return false;
  }
  return true;
}

// A signature or a verification that fails removes the whole set, as a
// failed write does: an archive that fails verification is not left behind
// as if it were good.
bool SignAndVerify(const ArchiveJob& job, const ArchiveSigner& signer, const std::string& temporaryFirst,
                   uint32_t volumes, JobHooks& hooks, JobFailure* failure) {
  if (signer.Active() && !SignEveryVolume(signer, temporaryFirst, volumes, hooks, failure)) {
    RemoveVolumes(temporaryFirst, volumes);
    return false;
  }
  if (job.verify && !hooks.Verify(temporaryFirst, failure)) {
    RemoveVolumes(temporaryFirst, volumes);
    failure->message += "; the output was removed";
    return false;
  }
  return true;
}

}  // namespace

bool RunArchiveJob(const ArchiveJob& job, JobHooks& hooks, JobFailure* failure) {
  ArchiveSigner signer;
  if (!signer.Load(job.signing, job.directoryPassword.value_or(""), failure)) return false;
  SourceFiles files(&hooks);
  // Written, signed and verified under a temporary name; only a complete
  // archive replaces what the target held.
  std::string temporaryFirst;
  if (!TemporaryFirstPath(job.firstPath, hooks, &temporaryFirst, failure)) return false;
  StagedVolumes volumes(temporaryFirst, job.prefix);
  if (!CompressAndWrite(job, files, volumes, hooks, failure)) {
    RemoveVolumes(temporaryFirst, volumes.Begun());
    return false;
  }
  return SignAndVerify(job, signer, temporaryFirst, volumes.Begun(), hooks, failure) &&
         MoveIntoPlace(temporaryFirst, job.firstPath, volumes.Begun(), hooks, failure);
}

uint32_t ArchiveHeaderBlockSize() {
  return BLOCK_HEADER_SIZE + ARCHIVE_MAGIC_SIZE + static_cast<uint32_t>(ArchiveDescription().headerTail.size());
}

}  // namespace vzn
