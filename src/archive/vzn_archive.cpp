// The archive object's own operations: open, close, options, and the three
// operations that walk the entries.
#include "archive/vzn_archive.h"

#include <cstring>

#include "archive/run_log.h"
#include "fs/path.h"
#include "sys/result_code.h"

namespace vzn {

// Entry encryption kinds of the creation options, as the entries store them.
constexpr uint32_t CREATION_KIND_AES_128 = 2;
constexpr uint32_t CREATION_KIND_AES_256_FIRST = 3;
constexpr uint32_t CREATION_KIND_AES_256_LAST = 4;

VznArchive::VznArchive()
    : unpacker(resultCode),
      packedSource(*this),
      outputSink(*this),
      operation(0),
      testMode(false),
      retry(0),
      volumeCounter(0),
      runInclude(nullptr),
      runExclude(nullptr),
      lastEntryName{},
      refusedResult(0),
      output{},
      heldFirstVolume(INVALID_FILE),
      heldVolumes(nullptr),
      heldVolumeSlots(0),
      signatureFailedVolume(0) {}

VznArchive::~VznArchive() {
  VznArchive::Close();
  ReleaseHeldVolumes();
}

void VznArchive::Reset() {
  ArchiveHandler::Reset();
  volumeCounter = 0;
}

// A path that names no file is kept for the operations, which then fail to
// open it; a header error may stay in the result code while 0 is returned.
int32_t VznArchive::Open(const char* path) {
  const bool keepAbsolutePaths = reader.keepAbsolutePaths;
  reader.Release();  // whatever an earlier open left
  reader.keepAbsolutePaths = keepAbsolutePaths;
  signatureInfo = SignatureInfo{};
  signatureFailedVolume = 0;
  volumeCounter = 0;
  if (ArchiveHandler::Open(path) != 0) return RESULT_OUT_OF_MEMORY;
  if (path == nullptr) path = "";
  const size_t length = strnlen(path, PATH_BUFFER_SIZE);
  if (length > PATH_CAPACITY) {
    Fail(RESULT_ACCESS_DENIED);
    return RESULT_ACCESS_DENIED;
  }
  std::memcpy(archivePath, path, length + 1);
  if (heldFirstVolume == INVALID_FILE && !FileExists(archivePath)) return 0;
  archiveFile = OpenVolumeFile();
  if (archiveFile == INVALID_FILE) {
    Fail(RESULT_ACCESS_DENIED);
    return RESULT_ACCESS_DENIED;
  }
  if (!reader.LocateArchive(archiveFile)) {
    CloseArchiveFile();
    Fail(RESULT_NOT_AN_ARCHIVE);
    return resultCode;
  }
  int64_t first = 0;
  reader.firstEntryPosition =
      reader.FindFirstEntry(first) ? first : reader.archiveOffset + reader.archiveHeaderSize;
  CloseArchiveFile();
  return 0;
}

// An output file still being written never takes its name.
void VznArchive::Close() {
  AbandonOutputFile(output);
  outputFile = INVALID_FILE;
  ArchiveHandler::Close();
  unpacker.Release();
  volumeCounter = 0;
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
  VolumeMark mark;
  MarkFirstVolume(mark);
  if (unpacker.StartRun()) ExtractionRun(include, exclude);
  if (runLog != nullptr) FinishLog(*runLog, resultCode);
  unpacker.EndRun();
  ReturnToFirstVolume(mark);
  testMode = false;
}

void VznArchive::MarkFirstVolume(VolumeMark& mark) const {
  std::memcpy(mark.path, archivePath, sizeof mark.path);
  mark.counter = volumeCounter;
  mark.archiveOffset = reader.archiveOffset;
  mark.archiveHeaderSize = reader.archiveHeaderSize;
  mark.firstEntryPosition = reader.firstEntryPosition;
  mark.encryptedHeaders = reader.encryptedHeaders;
  mark.solid = reader.solid;
  mark.multiVolume = reader.multiVolume;
  mark.lastVolume = reader.lastVolume;
  mark.hasArchiveComment = reader.hasArchiveComment;
}

// The next operation starts where this one did, whichever volume it ended in.
void VznArchive::ReturnToFirstVolume(const VolumeMark& mark) {
  std::memcpy(archivePath, mark.path, sizeof archivePath);
  volumeCounter = mark.counter;
  reader.archiveOffset = mark.archiveOffset;
  reader.archiveHeaderSize = mark.archiveHeaderSize;
  reader.firstEntryPosition = reader.walkPosition = mark.firstEntryPosition;
  reader.encryptedHeaders = mark.encryptedHeaders;
  reader.solid = mark.solid;
  reader.multiVolume = mark.multiVolume;
  reader.lastVolume = mark.lastVolume;
  reader.hasArchiveComment = mark.hasArchiveComment;
  reader.continuationAllowed = false;
}

}  // namespace vzn
