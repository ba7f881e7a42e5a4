// The extraction run behind Extract and Test: volume by volume, entry by
// entry, decide, create, decode, report, and finish each output file.
#include <cstring>

#include "archive/block_header.h"
#include "archive/entry_step.h"
#include "archive/file_times.h"
#include "archive/output_path.h"
#include "archive/run_log.h"
#include "archive/vzn_archive.h"
#include "fs/file_identity.h"
#include "fs/path.h"
#include "sys/result_code.h"

namespace vzn {

static UnpackEntry UnpackEntryOf(const EntryRecord& record) {
  return UnpackEntry{record.version, record.method,     record.flags,      record.filterHeaderFlag,
                     record.encryption, record.crc, record.packedSize, record.unpackedSize};
}

void VznArchive::ExtractionRun(const EntryList* include, const EntryList* exclude) {
  runInclude = include;
  runExclude = exclude;
  lastEntryName[0] = '\0';
  retry = 0;
  continuation = 0;
  refusedResult = 0;
  while (OpenVolume()) {
    const int64_t start = reader.archiveOffset + reader.archiveHeaderSize;
    reader.walkPosition = start;
    AnnounceVolumeTotal(include, exclude);
    reader.walkPosition = start;
    if (resultCode == 0) WalkVolume();
    if (!reader.multiVolume || reader.lastVolume || resultCode != 0) break;
    reader.continuationAllowed = true;
    if (!NextVolumeName(true)) break;
  }
  EndRun();
}

bool VznArchive::OpenVolume() {
  CloseArchiveFile();
  archiveFile = OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (reader.LocateArchive(archiveFile)) return true;
  Fail(RESULT_NOT_AN_ARCHIVE);
  return false;
}

// A volume whose blocks end without an end block has lost its tail: the
// entries that were there are gone, which is damage, not success.
void VznArchive::WalkVolume() {
  EntryStep step;
  reader.walkEndMarkSeen = false;
  for (;;) {
    EntryRecord& record = step.Next();
    if (!reader.ReadNextHeader(record)) break;
    if (record.isEntry != 0 && ProcessEntry(record) == Step::End) return;
  }
  if (!reader.walkEndMarkSeen) Fail(RESULT_INVALID_DATA);
}

// A solid archive decodes the entries it does not extract, so that the
// decoder's state is right for the entries after them.
VznArchive::Step VznArchive::ProcessEntry(const EntryRecord& record) {
  const bool selected = selector.SelectEntry(record, runInclude, runExclude);
  if (!selected && !reader.solid) return Step::Next;
  char path[PATH_BUFFER_SIZE];
  const int32_t pathResult = BuildOutputPath(record.name, options, path);
  if (selected && !testMode && pathResult != 0) return RefuseEntry(record, pathResult);
  // However the names are spelled (links, case, hard links): the archive is
  // never written over.
  if (!testMode && SameFile(path, archivePath)) {
    Fail(RESULT_OUTPUT_IS_ARCHIVE);
    return Step::End;
  }
  if (!EntryStart(record, path)) return Step::End;
  for (;;) {
    if (SeekTo(archiveFile, record.blockPosition + record.headerSize, SEEK_FROM_START) < 0) {
      Fail(RESULT_ACCESS_DENIED);
      return Step::End;
    }
    discard = 0;
    const Step decided = Decide(record, path, selected);
    if (decided != Step::Continue) return decided;
    if (runLog != nullptr && retry == 0) NoteEntryStart(*runLog);
    if (record.blockType == BLOCK_DIRECTORY) return DirectoryEntry(record, path);
    const Step done = FileEntry(record, path);
    if (done != Step::Retry) return done;
  }
}

bool VznArchive::EntryStart(const EntryRecord& record, const char* path) {
  const CallbackSlot<EntryStartFunction>& slot = callbacks.onEntryStart;
  if (slot.function == nullptr) return true;
  char nameInArchive[PATH_BUFFER_SIZE + 1];
  nameInArchive[0] = '\\';
  std::memcpy(nameInArchive + 1, record.name, strnlen(record.name, PATH_CAPACITY) + 1);
  nameInArchive[PATH_BUFFER_SIZE] = '\0';
  if (slot.function(slot.user, nameInArchive, path) == 1) return true;
  Fail(RESULT_STOPPED);
  return false;
}

// Sets the discard flag for entries that are decoded but not written.
// Continue: the entry is processed; Next: it is passed over.
VznArchive::Step VznArchive::Decide(const EntryRecord& record, char* path, bool selected) {
  if (!selected || testMode) {
    discard = 1;
  } else if (options.overwriteMode == OVERWRITE_MISSING_OR_OLDER ||
             options.overwriteMode == OVERWRITE_EXISTING_OLDER) {
    if (!NewerThanExisting(record, path)) {
      if (resultCode != 0) return Step::End;
      if (!reader.solid) return Step::Next;
      discard = 1;
    }
  } else {
    const int answer = AskOverwrite(record, path);
    if (answer == OVERWRITE_ANSWER_SKIP) discard = 1;
    if (answer == OVERWRITE_ANSWER_STOP) Fail(RESULT_STOPPED);
    if (answer == OVERWRITE_ANSWER_RENAME && SameFile(path, archivePath))
      Fail(RESULT_OUTPUT_IS_ARCHIVE);
    if (resultCode != 0) return Step::End;
  }
  return Step::Continue;
}

// A name that would leave the destination, or that the platform cannot
// hold, is never written. A solid archive still decodes the entry for the
// sake of those after it.
VznArchive::Step VznArchive::RefuseEntry(const EntryRecord& record, int32_t code) {
  if (reader.solid && record.blockType == BLOCK_FILE) {
    if (SeekTo(archiveFile, record.blockPosition + record.headerSize, SEEK_FROM_START) < 0) {
      Fail(RESULT_ACCESS_DENIED);
      return Step::End;
    }
    discard = 1;
    DecodeFile(record);
  }
  if (options.passOverRefusedNames != 0 && resultCode == 0) {
    RecordFailure(refusedResult, static_cast<ResultCode>(code));
    Report(record, "", code);
    return resultCode == 0 ? Step::Next : Step::End;
  }
  Fail(code);
  Report(record, "", resultCode);
  return resultCode == 0 ? Step::Next : Step::End;
}

// A folder is never made read-only: on POSIX that would keep its own
// entries from being written into it.
VznArchive::Step VznArchive::DirectoryEntry(const EntryRecord& record, const char* path) {
  if (discard != 0) return Step::Next;
  char base[PATH_BUFFER_SIZE];
  const char* below = SplitOutputPath(path, options.destination, base);
  if (!MakeOutputFolder(base, below, record.attributes & ~ATTRIBUTE_DIRECTORY))
    Fail(RESULT_ACCESS_DENIED);
  Report(record, path, resultCode);
  return resultCode == 0 ? Step::Next : Step::End;
}

// A failed entry leaves no half-written file unless broken files are kept.
VznArchive::Step VznArchive::FileEntry(const EntryRecord& record, const char* path) {
  // An output file that waits for its next part takes nothing else.
  if (continuation != 0 && (record.flags & ENTRY_CONTINUED_FROM_PREVIOUS) == 0) {
    Fail(RESULT_INVALID_DATA);
    return Step::End;
  }
  if (discard == 0 && continuation == 0) {
    char base[PATH_BUFFER_SIZE];
    if (!BeginOutputFile(base, SplitOutputPath(path, options.destination, base), output)) {
      Fail(RESULT_ACCESS_DENIED);
      return Step::End;
    }
    outputFile = output.file;
  }
  const bool keyReady = DecodeFile(record);
  int32_t entryResult = resultCode;
  // A file whose next volume cannot be had is cut short: damaged data like
  // any other failure of an entry that is not encrypted. An encrypted entry
  // is retried only outside volume sets, so no other password is asked for
  // a missing volume. A failed write is no fault of the data, and no other
  // password would help: its own code (a full disk, say) stands.
  if (entryResult != 0 && entryResult != RESULT_STOPPED && !unpacker.WriteFailed()) {
    if (record.encryption == 0) {
      entryResult = RESULT_INVALID_DATA;
    } else if (keyReady && !reader.multiVolume) {
      RetryEntry();
      return Step::Retry;
    }
  }
  resultCode = entryResult;
  // A stopped entry is never kept: it would replace a whole file by a part.
  if (entryResult != 0 && (options.keepBrokenFiles == 0 || entryResult == RESULT_STOPPED))
    DropBrokenOutput();
  else if (discard == 0 && continuation == 0)
    FinishOutput(record);
  Report(record, path, resultCode);
  return resultCode == 0 ? Step::Next : Step::End;
}

// True when the entry was decoded. Without a password to try there is
// nothing to decode, and nothing to retry: no callback means 9961 at once.
bool VznArchive::DecodeFile(const EntryRecord& record) {
  encryption = record.encryption;
  bool keyReady = true;
  if (encryption != 0) {
    keyReady = PrepareEntryDecryption(record, retry) == 1;
    retry = 0;
    if (!keyReady) Fail(RESULT_ENCRYPTED_CHECKSUM_ERROR);
  }
  continuation = (record.flags & ENTRY_CONTINUES_IN_NEXT) != 0 ? 1 : 0;
  if (keyReady) unpacker.DecodeEntry(UnpackEntryOf(record), packedSource, outputSink);
  return keyReady;
}

// A wrong password shows as a failed entry: it starts over and the prompt
// comes again.
void VznArchive::RetryEntry() {
  retry = 1;
  DropBrokenOutput();  // the next attempt writes the entry whole
  continuation = 0;
  resultCode = 0;
}

// Reports the entry; a refusal from onEntryDone stops the run. Broken
// files, when kept, let the run go on after anything but a stop or a
// failed write.
void VznArchive::Report(const EntryRecord& record, const char* path, int32_t entryResult) {
  if (runLog != nullptr) LogEntry(*runLog, path, entryResult);
  const CallbackSlot<EntryDoneFunction>& slot = callbacks.onEntryDone;
  if (slot.function != nullptr &&
      slot.function(slot.user, record.name, path, operation, static_cast<uint32_t>(record.unpackedSize),
                    static_cast<uint32_t>(record.unpackedSize >> 32), static_cast<uint32_t>(record.packedSize),
                    static_cast<uint32_t>(record.packedSize >> 32), entryResult) != 1)
    Fail(RESULT_STOPPED);
  if (options.keepBrokenFiles != 0 && resultCode != RESULT_STOPPED &&
      resultCode != RESULT_DISK_FULL)
    resultCode = 0;
}

static bool AttributesByMode(uint32_t mode, uint32_t stored, uint32_t& attributes) {
  switch (mode) {
    case 0: attributes = stored; return true;
    case 1: attributes = stored & ~ATTRIBUTE_ARCHIVE; return true;
    case 2: attributes = stored | ATTRIBUTE_ARCHIVE; return true;
    default: return false;
  }
}

// Times and attributes are a courtesy: their failures are not reported. The
// file taking its name is no courtesy: without it nothing was written.
void VznArchive::FinishOutput(const EntryRecord& record) {
  if (outputFile == INVALID_FILE) return;
  SetEntryTimes(outputFile, record, options.restoreExtendedTimes != 0);
  uint32_t attributes = 0;
  const bool setAttributes = AttributesByMode(options.attributeMode, record.attributes, attributes);
  outputFile = INVALID_FILE;
  if (!CommitOutputFile(output, setAttributes, attributes)) Fail(RESULT_ACCESS_DENIED);
}

void VznArchive::DropBrokenOutput() {
  AbandonOutputFile(output);
  outputFile = INVALID_FILE;
}

// An output file still open at the end belongs to a split file whose later
// parts never came.
void VznArchive::EndRun() {
  if (outputFile != INVALID_FILE) {
    Fail(RESULT_INVALID_DATA);
    if (options.keepBrokenFiles != 0) {
      CommitOutputFile(output, false, 0);
      outputFile = INVALID_FILE;
    }
    DropBrokenOutput();
  }
  // The names passed over came first, so their failure stands, unless the
  // run was stopped.
  if (refusedResult != 0) {
    const int32_t later = resultCode;
    resultCode = refusedResult;
    if (later != 0) RecordFailure(resultCode, static_cast<ResultCode>(later));
    refusedResult = 0;
  }
  CloseArchiveFile();
  continuation = discard = 0;
  encryption = 0;
}

}  // namespace vzn
