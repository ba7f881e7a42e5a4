// The archive object: open, close, options, and the operations that walk the
// entries: the listing pass with the signature check of every volume, and
// the extraction run. Moving between volumes is the volume set's.
#include "archive/vzn_archive.h"

#include <cstdlib>
#include <cstring>

#include "archive/block_header.h"
#include "archive/entry_step.h"
#include "archive/file_digest.h"
#include "archive/file_times.h"
#include "archive/output_path.h"
#include "archive/overwrite_decision.h"
#include "archive/run_log.h"
#include "archive/signature_check.h"
#include "crypto/entry_key.h"
#include "crypto/wipe.h"
#include "fs/file_identity.h"
#include "fs/path.h"
#include "sys/result_code.h"
#include "sys/wide_division.h"
#include "unpack/unpack_stream.h"

namespace vzn {

// Entry encryption kinds of the creation options, as the entries store them.
constexpr uint32_t CREATION_KIND_AES_128 = 2;
constexpr uint32_t CREATION_KIND_AES_256_FIRST = 3;
constexpr uint32_t CREATION_KIND_AES_256_LAST = 4;

VznArchive::VznArchive()
    : unpacker(resultCode),
      volumes(resultCode, archivePath, reader, callbacks),
      packedSource(*this),
      outputSink(*this),
      operation(0),
      testMode(false),
      retry(0),
      runInclude(nullptr),
      runExclude(nullptr),
      lastEntryName{},
      refusedResult(0),
      output{},
      packedPosition(0),
      signatureFailedVolume(0) {}

VznArchive::~VznArchive() { VznArchive::Close(); }

void VznArchive::Reset() {
  ArchiveHandler::Reset();
  volumes.volumeCounter = 0;
}

// A path that names no file is kept for the operations, which then fail to
// open it; a header error may stay in the result code while 0 is returned.
int32_t VznArchive::Open(const char* path) {
  const bool keepAbsolutePaths = reader.keepAbsolutePaths;
  reader.Release();  // whatever an earlier open left
  reader.keepAbsolutePaths = keepAbsolutePaths;
  signatureInfo = SignatureInfo{};
  signatureFailedVolume = 0;
  volumes.volumeCounter = 0;
  if (ArchiveHandler::Open(path) != 0) return RESULT_OUT_OF_MEMORY;
  if (path == nullptr) path = "";
  const size_t length = strnlen(path, PATH_BUFFER_SIZE);
  if (length > PATH_CAPACITY) {
    Fail(RESULT_ACCESS_DENIED);
    return RESULT_ACCESS_DENIED;
  }
  std::memcpy(archivePath, path, length + 1);
  if (!volumes.HoldsFirstVolume() && !FileExists(archivePath)) return 0;
  archiveFile = volumes.OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return RESULT_ACCESS_DENIED;
  }
  if (!reader.LocateArchive(archiveFile)) {
    CloseArchiveFile(archiveFile);
    Fail(RESULT_NOT_AN_ARCHIVE);
    return resultCode;
  }
  int64_t first = 0;
  reader.firstEntryPosition =
      reader.FindFirstEntry(first) ? first : reader.archiveOffset + reader.archiveHeaderSize;
  CloseArchiveFile(archiveFile);
  return 0;
}

// An output file still being written never takes its name.
void VznArchive::Close() {
  AbandonOutputFile(output);
  outputFile = INVALID_FILE;
  ArchiveHandler::Close();
  unpacker.Release();
  volumes.volumeCounter = 0;
  lastEntryName[0] = '\0';
}

void VznArchive::SetOptions(int32_t kind, const void* record) {
  if (!CopyOptions(kind, record)) return;
  if (kind == OPTIONS_CREATION) {
    ApplyCreationOptions();
    return;
  }
  // Without room for it, the output paths add the backslash or fail.
  AppendBackslash(options.destination);
}

static void CopyPassword(char* target, const char* password) {
  const size_t length = strnlen(password, PATH_CAPACITY);
  std::memcpy(target, password, length);
  target[length] = '\0';
}

static uint32_t EntryKindOf(uint32_t creationKind) {
  if (creationKind == CREATION_KIND_AES_128) return AES_KIND_128;
  if (creationKind >= CREATION_KIND_AES_256_FIRST && creationKind <= CREATION_KIND_AES_256_LAST)
    return AES_KIND_256;
  return 0;
}

void VznArchive::ApplyCreationOptions() {
  CreationOptions& creation = creationOptions;
  const uint32_t kind = EntryKindOf(creation.encryptionKind);
  if (creation.filePassword[0] != '\0' && creation.encryptionKind != 0) {
    CopyPassword(enteredPassword, creation.filePassword);
    CopyPassword(currentPassword, creation.filePassword);
    passwordInForce = true;
  }
  if (creation.directoryPassword[0] != '\0' && creation.encryptDirectory == 1) {
    if (kind != 0) {
      headerDecryption.SetPassword(creation.directoryPassword);
    } else {
      creation.encryptDirectory = 0;
      Fail(RESULT_DIRECTORY_KEY_WITHOUT_KIND);
    }
  }
  reader.keepAbsolutePaths = creation.keepAbsolutePaths != 0;
  CopyPassword(options.basePath, creation.basePath);
  AppendBackslash(options.basePath);
}

// An earlier failure stands: nothing runs after it.
void VznArchive::List(EntryList* include, EntryList* exclude, const EntryFilter* filter,
                      EntryList* resultList, ArchiveInfo* info) {
  if (resultCode != 0) return;
  selector.SetFilter(filter);
  ListingPass(include, exclude, resultList);
  if (info != nullptr) FillArchiveInfo(resultList, *info);
}

void VznArchive::Extract(EntryList* include, EntryList* exclude, const EntryFilter* filter) {
  if (resultCode != 0) return;
  selector.SetFilter(filter);
  RunOperation(OPERATION_EXTRACT, include, exclude);
}

// Every entry is decoded and checked; the filter of an earlier List or
// Extract stays in force.
void VznArchive::Test() {
  if (resultCode != 0) return;
  options.overwriteMode = OVERWRITE_ASK;
  EntryList* everything = CreateList(LIST_KIND_PATTERNS);
  if (everything != nullptr && AddPattern(everything, "*.*") == 0)
    RunOperation(OPERATION_TEST, everything, nullptr);
  FreeList(everything);
}

void VznArchive::RunOperation(int32_t code, const EntryList* include, const EntryList* exclude) {
  ReleaseRunLog();
  if (options.logEnabled != 0)
    runLog = StartLog(code, static_cast<int32_t>(creationOptions.logLevel), archivePath);
  operation = code;
  testMode = code == OPERATION_TEST;
  VolumeSet::VolumeMark mark;
  volumes.MarkFirstVolume(mark);
  if (unpacker.StartRun()) ExtractionRun(include, exclude);
  if (runLog != nullptr) FinishLog(*runLog, resultCode);
  unpacker.EndRun();
  volumes.ReturnToFirstVolume(mark);
  testMode = false;
}

// The listing pass behind List: the selected entries of every volume that is
// present, the parts of split files added up, each volume's signature
// checked, and the archive information.

// The method as the listing reports it.
static uint32_t ListingMethodCode(uint32_t method) {
  static const uint32_t kCodes[] = {0, 27, 27, 27, 28, 29, 31, 30};
  static_assert(sizeof kCodes / sizeof kCodes[0] == 8, "methods 0 to 7");
  return method < 8 ? kCodes[method] : 21;
}

void VznArchive::ListingPass(const EntryList* include, const EntryList* exclude, EntryList* resultList) {
  if (include == nullptr || resultList == nullptr) return;
  VolumeSet::VolumeMark mark;
  volumes.MarkFirstVolume(mark);
  reader.walkPosition = reader.firstEntryPosition;
  archiveFile = volumes.OpenVolumeFile();
  if (archiveFile == INVALID_FILE) Fail(RESULT_ACCESS_DENIED);
  ListingState state = {};
  SetSignature set = {};
  set.allVerified = true;
  while (archiveFile != INVALID_FILE) {
    reader.authBlockSeen = false;  // each volume carries its own
    ListVolume(include, exclude, resultList, state);
    CloseArchiveFile(archiveFile);
    CheckVolumeSignature(set);
    if (resultCode == RESULT_SIGNATURE_MISMATCH &&
        (options.ignoreSignatureMismatch != 0 || options.keepBrokenFiles != 0))
      resultCode = 0;
    set.complete = !reader.multiVolume || reader.lastVolume;
    if (set.complete || resultCode != 0) break;
    reader.continuationAllowed = true;
    OpenNextVolumeQuietly();
  }
  JudgeSetSignature(set);
  volumes.ReturnToFirstVolume(mark);
}

// A later part of a split file only adds its packed size, and only to its
// own file: when the first part was not selected there is nothing to add to.
// Only the flag makes a part: an entry that merely repeats the name before
// it is an entry of its own, which extraction writes too.
void VznArchive::ListVolume(const EntryList* include, const EntryList* exclude, EntryList* resultList,
                            ListingState& state) {
  EntryStep step;
  for (;;) {
    EntryRecord& record = step.Next();
    if (!reader.ReadNextHeader(record)) return;
    if (record.isEntry == 0) continue;
    record.methodCode = ListingMethodCode(record.method);
    if ((record.flags & ENTRY_CONTINUED_FROM_PREVIOUS) != 0 && state.havePrevious &&
        std::strcmp(record.name, state.previousName) == 0) {
      if (state.lastListed != nullptr) state.lastListed->packedSize += record.packedSize;
      continue;
    }
    std::memcpy(state.previousName, record.name, PATH_BUFFER_SIZE);
    state.havePrevious = true;
    state.lastListed = nullptr;
    if (!selector.SelectEntry(record, include, exclude)) continue;
    if (!AppendEntryCopy(resultList, record)) {
      Fail(RESULT_OUT_OF_MEMORY);
      return;
    }
    state.lastListed = static_cast<EntryRecord*>(resultList->last->item);
  }
}

// A listing covers the volumes that are present: a missing or unreadable
// next volume ends it without a result code. The file stays open on success.
bool VznArchive::OpenNextVolumeQuietly() {
  if (!volumes.NextVolumeName(false)) return false;
  archiveFile = volumes.OpenVolumeFile();
  if (archiveFile == INVALID_FILE) return false;
  if (!reader.LocateArchive(archiveFile)) {
    CloseArchiveFile(archiveFile);
    return false;
  }
  reader.firstEntryPosition = reader.walkPosition = reader.archiveOffset + reader.archiveHeaderSize;
  return true;
}

// Listed files: entries of the result list that are not directories.
void VznArchive::FillArchiveInfo(const EntryList* resultList, ArchiveInfo& info) const {
  info = ArchiveInfo{};
  uint32_t highestVersion = 0;
  for (const EntryListNode* node = resultList != nullptr ? resultList->first : nullptr; node != nullptr;
       node = node->next) {
    const auto& entry = *static_cast<const EntryRecord*>(node->item);
    if (entry.isEntry == 0 || (entry.attributes & ATTRIBUTE_DIRECTORY) != 0) continue;
    if (entry.version > highestVersion) {
      highestVersion = entry.version;
      info.versionMajor = entry.version / 10;
      info.versionMinor = entry.version % 10;
      info.isVersion2 = info.versionMajor == 2 ? 1 : 0;
    }
    info.infoCode = entry.infoCode;
    if (entry.encryption == AES_KIND_128) info.encryption = 2;
    if (entry.encryption == AES_KIND_256) info.encryption = 4;
    if (entry.commentLength > 0) info.commentFlags = 2;
    info.packedTotal += entry.packedSize;
    info.unpackedTotal += entry.unpackedSize;
    ++info.fileCount;
  }
  if (info.fileCount == 0) {
    info.versionMajor = info.versionMinor = 1;
    info.infoCode = 3;
  }
  if (reader.archiveCommentLength > 0) info.commentFlags |= 1;
  info.ratio = info.unpackedTotal != 0 ? static_cast<uint32_t>(DivideUnsigned64(info.packedTotal * 100, info.unpackedTotal)) : 0;
  info.dictionarySize = reader.dictionarySize;
  info.solid = reader.solid;
  info.encryptedHeaders = reader.encryptedHeaders;
  info.multiVolume = reader.multiVolume;
  info.auxValue = reader.auxBlockSeen ? reader.auxValue : 0;
  info.signature = signatureInfo;
}

// The signature of every volume the listing walks. Each volume of a signed
// set ends with its own authenticity block over its own bytes, as a single
// file does, so no volume's bytes go unchecked; the set counts as verified
// only when every volume verifies, all by one signer key at one signing time.

constexpr uint32_t SIGNATURE_READ_SIZE = 64 * 1024;
constexpr int32_t ANNOUNCE_SIGNATURE_CHECK = 6;

// A volume that says it is signed but holds no block had it taken away:
// malformed, never unsigned.
void VznArchive::CheckVolumeSignature(SetSignature& set) {
  const uint32_t volume = volumes.volumeCounter + 1;
  if (reader.signedArchive) set.signedSeen = true;
  if (!reader.authBlockSeen || !reader.signedArchive) {
    set.allVerified = false;
    if (set.unsignedVolume == 0) set.unsignedVolume = volume;
    if (set.signedSeen) FailSetSignature(RESULT_SIGNATURE_MALFORMED, set.unsignedVolume);
    return;
  }
  if (resultCode != 0) return;
  signatureInfo = SignatureInfo{};
  VerifySignature(reader.authBlockPosition);
  if (resultCode != 0 || signatureInfo.verified != 1) {
    set.allVerified = false;
    if (resultCode != 0 && signatureFailedVolume == 0) signatureFailedVolume = volume;
    return;
  }
  if (set.first.verified != 1) {
    set.first = signatureInfo;
  } else if (std::memcmp(set.first.signerKeyFingerprint, signatureInfo.signerKeyFingerprint,
                         SIGNER_FINGERPRINT_SIZE) != 0 ||
             set.first.signedAt != signatureInfo.signedAt) {
    // A volume of another signer's archive, or of another signing by the same
    // signer (the writer dates every volume of a set alike), is no part of
    // this one.
    set.allVerified = false;
    FailSetSignature(RESULT_SIGNATURE_MISMATCH, volume);
  }
}

// A mismatch that the options forgive leaves the set unverified all the same.
// A signed set is only vouched for whole: a volume missing now would be read
// unchecked by a later extraction that asks for it.
void VznArchive::JudgeSetSignature(const SetSignature& set) {
  if (set.signedSeen && set.unsignedVolume != 0)
    FailSetSignature(RESULT_SIGNATURE_MALFORMED, set.unsignedVolume);
  if (set.signedSeen && !set.complete) FailSetSignature(RESULT_NEXT_VOLUME_MISSING, volumes.volumeCounter + 1);
  const bool whole = set.signedSeen && set.allVerified && set.complete && set.unsignedVolume == 0;
  signatureInfo = whole ? set.first : SignatureInfo{};
}

void VznArchive::FailSetSignature(int32_t code, uint32_t volume) {
  if (resultCode == 0 && signatureFailedVolume == 0) signatureFailedVolume = volume;
  Fail(code);
}

void VznArchive::VerifySignature(int64_t authBlockPosition) {
  if (resultCode != 0) return;
  auto* buffer = static_cast<uint8_t*>(std::malloc(SIGNATURE_READ_SIZE));
  if (buffer == nullptr) return Fail(RESULT_OUT_OF_MEMORY);
  CheckSignature(authBlockPosition, buffer);
  std::free(buffer);
}

void VznArchive::CheckSignature(int64_t authBlockPosition, uint8_t* buffer) {
  const FileHandle file = volumes.OpenVolumeFile();
  if (file == INVALID_FILE) return Fail(RESULT_ACCESS_DENIED);
  AuthenticityBlock block;
  int32_t result = SeekTo(file, authBlockPosition, SEEK_FROM_START) == authBlockPosition
                       ? ReadAuthenticityBlock(file, reader.encryptedHeaders,
                                               headerDecryption.currentDirectoryPassword, block)
                       : RESULT_SIGNATURE_MISMATCH;
  if (result != 0) {
    CloseFile(file);
    return Fail(result);
  }
  const CallbackSlot<OperationStartFunction>& start = callbacks.onOperationStart;
  if (start.function != nullptr)
    start.function(start.user, static_cast<uint32_t>(authBlockPosition),
                   static_cast<uint32_t>(static_cast<uint64_t>(authBlockPosition) >> 32), ANNOUNCE_SIGNATURE_CHECK);
  creationOptions.signatureDigest = DigestChoice(BlockFlags(block.bytes), creationOptions.signatureDigest);
  SignedFileDigest digest;
  FileDigestInit(digest, creationOptions.signatureDigest);
  HashSignedBytes(file, authBlockPosition, buffer, digest);
  CloseFile(file);
  if (resultCode != 0) return;
  uint8_t computed[FILE_DIGEST_MAX_SIZE];
  const uint32_t size = FileDigestFinal(digest, computed);
  result = CheckChain(block, computed, size, signatureInfo);
  if (result != 0) Fail(result);
}

// A read error ends the check as a file that cannot be vouched for; a short
// file simply yields a digest that does not match.
void VznArchive::HashSignedBytes(FileHandle file, int64_t length, uint8_t* buffer, SignedFileDigest& digest) {
  int64_t hashed = 0;
  if (SeekTo(file, 0, SEEK_FROM_START) != 0) Fail(RESULT_SIGNATURE_MISMATCH);
  int64_t remaining = length;
  while (remaining > 0 && resultCode == 0) {
    const uint32_t want = remaining < SIGNATURE_READ_SIZE ? static_cast<uint32_t>(remaining) : SIGNATURE_READ_SIZE;
    const int64_t got = ReadBytes(file, buffer, want);
    if (got < 0 || got > want) {
      Fail(RESULT_SIGNATURE_MISMATCH);
      return;
    }
    if (got == 0) return;
    FileDigestUpdate(digest, buffer, static_cast<uint32_t>(got));
    hashed += got;
    if (!ReportProgressToCaller(ProgressPercent(hashed, length), static_cast<int32_t>(got))) Fail(RESULT_STOPPED);
    remaining -= got;
  }
}

// The extraction run behind Extract and Test: volume by volume, entry by
// entry, decide, create, decode, report, and finish each output file, and
// switch to the next volume in the middle of a split file. Every header is
// checked as it is read, and the next part must say that it continues an
// entry.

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
    if (!volumes.NextVolumeName(true)) break;
  }
  EndRun();
}

bool VznArchive::OpenVolume() {
  CloseArchiveFile(archiveFile);
  archiveFile = volumes.OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (reader.LocateArchive(archiveFile)) return true;
  Fail(RESULT_NOT_AN_ARCHIVE);
  return false;
}

// Entries are counted by name, so a file whose parts span volumes counts
// once: lastEntryName survives from volume to volume.
void VznArchive::AnnounceVolumeTotal(const EntryList* include, const EntryList* exclude) {
  const CallbackSlot<OperationStartFunction>& slot = callbacks.onOperationStart;
  if (slot.function == nullptr) return;
  const bool allowed = reader.continuationAllowed;
  reader.continuationAllowed = true;
  uint64_t total = 0;
  EntryStep step;
  while (reader.ReadNextHeader(step.Next())) {
    const EntryRecord& record = step.record;
    if (record.isEntry == 0 || std::strcmp(record.name, lastEntryName) == 0) continue;
    std::memcpy(lastEntryName, record.name, sizeof lastEntryName);
    if (selector.SelectEntry(record, include, exclude)) total += record.unpackedSize;
  }
  reader.continuationAllowed = allowed;
  const int32_t code = testMode ? (reader.multiVolume ? ANNOUNCE_TEST_VOLUMES : ANNOUNCE_TEST)
                                : (reader.multiVolume ? ANNOUNCE_EXTRACT_VOLUMES : ANNOUNCE_EXTRACT);
  slot.function(slot.user, static_cast<uint32_t>(total), static_cast<uint32_t>(total >> 32), code);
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
    packedPosition = record.blockPosition + record.headerSize;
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
    if (!NewerThanExisting(record, path, options)) {
      if (resultCode != 0) return Step::End;
      if (!reader.solid) return Step::Next;
      discard = 1;
    }
  } else {
    const int answer = AskOverwrite(record, path, options, callbacks);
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
    packedPosition = record.blockPosition + record.headerSize;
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

// The user is asked once per archive; a retry after a failed entry asks
// again. An empty answer is the empty password and stays in force too.
int VznArchive::PrepareEntryDecryption(const EntryRecord& record, int forcePrompt) {
  if (record.encryption != AES_KIND_128 && record.encryption != AES_KIND_256) {
    Fail(RESULT_UNKNOWN_FORMAT);
    return 0;
  }
  if (!passwordInForce || forcePrompt != 0) {
    char fileName[PATH_BUFFER_SIZE];
    CopyFileNamePart(record.name, fileName);
    if (AskEntryPassword(fileName) == 0) return 0;
  }
  const auto length = static_cast<uint32_t>(strnlen(currentPassword, PATH_CAPACITY));
  if (DeriveEntryKey(currentPassword, length, record.encryption, packedSource.DecryptContext()) != 1) {
    Fail(RESULT_INVALID_ARGUMENTS);
    return 0;
  }
  return 1;
}

// Without a callback nothing is asked and no result code is set.
int VznArchive::AskEntryPassword(const char* entryFileName) {
  const CallbackSlot<FilePasswordFunction>& slot = callbacks.onFilePassword;
  if (slot.function == nullptr) return 0;
  char previous[PATH_BUFFER_SIZE];
  std::memcpy(previous, enteredPassword, sizeof previous);
  WipeBytes(enteredPassword, sizeof enteredPassword);
  const int answer = slot.function(slot.user, previous, enteredPassword, entryFileName);
  WipeBytes(previous, sizeof previous);
  enteredPassword[PATH_CAPACITY] = '\0';  // the callback may have filled the buffer
  if (answer == 0) {
    Fail(RESULT_STOPPED);
    return 0;
  }
  std::memcpy(currentPassword, enteredPassword, sizeof currentPassword);
  passwordInForce = true;
  return 1;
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
  CloseArchiveFile(archiveFile);
  continuation = discard = 0;
  encryption = 0;
}

static int64_t SignedSize(uint64_t size) {
  return size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(size);
}

bool VznArchive::SwitchToNextVolume(UnpackStream& stream) { return OpenNextPart(stream); }

// At a position of the run's own, through the walk's read-ahead: the packed
// data of a small entry came with its header, and no entry needs a seek.
int64_t VznArchive::ReadPackedBytes(uint8_t* destination, uint32_t count) {
  const int64_t got = reader.ReadAt(archiveFile, packedPosition, destination, count);
  if (got > 0) packedPosition += got;
  return got;
}

// The part that opens the next volume carries the packed size and the CRC
// that the entry goes on with. Anything but a continued file part there
// would make the entry out of another entry's data.
bool VznArchive::OpenNextPart(UnpackStream& stream) {
  if (!volumes.NextVolumeName(true)) return false;
  CloseArchiveFile(archiveFile);
  archiveFile = volumes.OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return false;
  }
  if (!reader.LocateArchive(archiveFile)) {
    Fail(RESULT_NOT_AN_ARCHIVE);
    return false;
  }
  const int64_t start = reader.archiveOffset + reader.archiveHeaderSize;
  reader.firstEntryPosition = reader.walkPosition = start;
  AnnounceVolumeTotal(runInclude, runExclude);
  reader.walkPosition = start;
  reader.continuationAllowed = true;
  EntryStep step;
  do {
    if (resultCode != 0 || !reader.ReadNextHeader(step.Next())) {
      Fail(RESULT_INVALID_DATA);
      return false;
    }
  } while (step.record.isEntry == 0);
  const EntryRecord& part = step.record;
  if (part.blockType != BLOCK_FILE || (part.flags & ENTRY_CONTINUED_FROM_PREVIOUS) == 0) {
    Fail(RESULT_INVALID_DATA);
    return false;
  }
  continuation = (part.flags & ENTRY_CONTINUES_IN_NEXT) != 0 ? 1 : 0;
  packedPosition = part.blockPosition + part.headerSize;
  stream.packedLeft = SignedSize(part.packedSize);
  stream.expectedCrc = part.crc;
  return true;
}

}  // namespace vzn
