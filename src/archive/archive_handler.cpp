// The defaults of the twenty slots and the operations that every archive
// object shares: callbacks, option records, lists.
#include "archive/archive_handler.h"

#include <cstdlib>
#include <cstring>

#include "archive/run_log.h"
#include "archive/volume_set.h"
#include "crypto/byte_order.h"
#include "crypto/wipe.h"
#include "sys/result_code.h"

namespace vzn {

// The reader gets resultCode and archiveFile from the UnpackHost base, which is constructed first,
// so a failure while reading headers lands in the code that GetResult returns.
ArchiveHandler::ArchiveHandler()
    : callbacks{},
      archivePath{},
      headerDecryption(callbacks, archivePath),
      reader(resultCode, archiveFile, headerDecryption),
      options{},
      creationOptions{},
      attachedOptions(nullptr),
      enteredPassword{},
      currentPassword{},
      passwordInForce(false),
      runLog(nullptr),
      signatureInfo{} {}

// Inside a destructor no override in a derived class can run any more; a derived class must
// release its own resources in its own destructor.
ArchiveHandler::~ArchiveHandler() { ArchiveHandler::Close(); }

// Frees nothing: creationOptions.attached is overwritten here, while attachedOptions remains the
// owner of that memory.
void ArchiveHandler::ClearSettings() {
  options = ExtractOptions{};
  WipeBytes(&creationOptions, sizeof creationOptions);
  WipeBytes(enteredPassword, sizeof enteredPassword);
  WipeBytes(currentPassword, sizeof currentPassword);
  passwordInForce = false;
  headerDecryption.Clear();
  selector.SetFilter(nullptr);
  reader.keepAbsolutePaths = false;
}

// Meant for a closed object: it releases nothing.
void ArchiveHandler::Reset() {
  ClearSettings();
  reader.archiveOffset = reader.firstEntryPosition = reader.walkPosition = 0;
  reader.archiveHeaderSize = 0;
  // Unlike Close, this drops the callback table too, so SetCallbacks is needed again afterwards.
  callbacks = ExtractCallbacks{};
}

// The base step only prepares the reader's buffers. Allocate keeps a header buffer that already
// exists, so a second Open without Close does not leak it.
int32_t ArchiveHandler::Open(const char* /*path*/) {
  selector.SetFilter(nullptr);
  if (reader.Allocate()) return 0;
  Fail(RESULT_OUT_OF_MEMORY);
  return RESULT_OUT_OF_MEMORY;
}

void ArchiveHandler::ReleaseRunLog() {
  ReleaseLog(runLog);
  // Close comes through here again, also from the destructor, and must not find a log that was
  // already released.
  runLog = nullptr;
}

// Back to the constructed state, except for the callback table.
void ArchiveHandler::Close() {
  CloseArchiveFile(archiveFile);
  if (outputFile != INVALID_FILE) CloseFile(outputFile);
  std::free(attachedOptions);
  attachedOptions = nullptr;
  ReleaseRunLog();
  // Release also puts the whole ArchiveState back to its defaults, so the positions that Reset
  // clears by hand need no step here.
  reader.Release();
  ClearSettings();
  std::memset(archivePath, 0, sizeof archivePath);
  signatureInfo = SignatureInfo{};
  // Read GetResult before closing: the failure of the finished run is gone after this.
  resultCode = 0;
  discard = 0;
  encryption = 0;
  continuation = 0;
  // Without this, a second Close, such as the destructor's, would close the same handle again.
  outputFile = INVALID_FILE;
}

// The size field is the caller's promise about the record's length: a
// size other than ours cannot be read safely.
bool ArchiveHandler::CopyOptions(int32_t kind, const void* record) {
  // This refusal records no result code, unlike a wrong kind or size below.
  if (record == nullptr || kind == 0) return false;
  const uint32_t size = LoadLe32(static_cast<const uint8_t*>(record));
  if (kind == OPTIONS_EXTRACTION && size == sizeof(ExtractOptions)) {
    std::memcpy(&options, record, sizeof options);
    return true;
  }
  if (kind == OPTIONS_CREATION && size == sizeof(CreationOptions)) {
    const auto& creation = *static_cast<const CreationOptions*>(record);
    // The attached record goes first because its allocation can fail, and creationOptions must
    // then still be unchanged.
    if (creation.attached != nullptr && !CopyAttachedOptions(creation.attached)) return false;
    creationOptions = creation;
    // The struct copy brought the caller's pointer along; pointing to our own copy lets the caller
    // free its record after the call.
    creationOptions.attached = attachedOptions;
    return true;
  }
  Fail(RESULT_INVALID_ARGUMENTS);
  return false;
}

// The attached record says its own size; no more than it says is read.
bool ArchiveHandler::CopyAttachedOptions(const void* attached) {
  const auto* bytes = static_cast<const uint8_t*>(attached);
  const uint32_t declared = LoadLe32(bytes + ATTACHED_OPTIONS_SIZE_OFFSET);
  // A declared 7352 keeps 7352 bytes, 7200 keeps 7056, 5000 keeps 5000, and 4 keeps 12, the bytes
  // up to the end of the size field just read.
  uint32_t kept = declared == ATTACHED_OPTIONS_FULL_SIZE ? ATTACHED_OPTIONS_FULL_SIZE
                                                         : ATTACHED_OPTIONS_BASE_SIZE;
  const uint32_t smallest = ATTACHED_OPTIONS_SIZE_OFFSET + 4;
  if (declared < kept) kept = declared < smallest ? smallest : declared;
  // Always full size and zeroed, so fields beyond a shorter record read as zero.
  auto* copy = static_cast<uint8_t*>(std::calloc(ATTACHED_OPTIONS_FULL_SIZE, 1));
  if (copy == nullptr) {
    Fail(RESULT_OUT_OF_MEMORY);
    return false;
  }
  std::memcpy(copy, bytes, kept);
  // The old copy goes only once the new one is complete, so running out of memory leaves it in
  // place.
  std::free(attachedOptions);
  attachedOptions = copy;
  return true;
}

void ArchiveHandler::SetOptions(int32_t kind, const void* record) { CopyOptions(kind, record); }

// The default for an object without this operation: resultList and info stay untouched, and only
// GetResult tells the caller.
void ArchiveHandler::List(EntryList*, EntryList*, const EntryFilter*, EntryList*, ArchiveInfo*) {
  Fail(RESULT_UNSUPPORTED_OPERATION);
}
void ArchiveHandler::Unsupported5(void*, void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Extract(EntryList*, EntryList*, const EntryFilter*) {
  Fail(RESULT_UNSUPPORTED_OPERATION);
}
void ArchiveHandler::Test() { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported8(void*, void*, void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported9(void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported10(void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported11(void*, void*, void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported12(void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported13() { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported14(void*, void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported15(void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported16(void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }
void ArchiveHandler::Unsupported17(void*, void*, void*, void*, void*) {
  Fail(RESULT_UNSUPPORTED_OPERATION);
}
void ArchiveHandler::Unsupported18(void*, void*, void*, void*) { Fail(RESULT_UNSUPPORTED_OPERATION); }

// The object keeps ownership: the pointer is good only until ReleaseRunLog or Close.
RunLog* ArchiveHandler::GetLog() { return runLog; }

int32_t ArchiveHandler::GetResult() const { return resultCode; }

void ArchiveHandler::SetCallbacks(const ExtractCallbacks* table) {
  // The table is copied, but what its user pointers refer to must outlive the calls made through
  // it.
  if (table != nullptr) callbacks = *table;
}

// The object keeps no track of its lists, and Close does not free them: the caller hands each one
// to FreeList.
EntryList* ArchiveHandler::CreateList(int32_t kind) {
  if (kind != LIST_KIND_PATTERNS && kind != LIST_KIND_ENTRIES) {
    Fail(RESULT_INVALID_ARGUMENTS);
    return nullptr;
  }
  EntryList* list = NewEntryList(kind);
  if (list == nullptr) Fail(RESULT_OUT_OF_MEMORY);
  return list;
}

int32_t ArchiveHandler::AddPattern(EntryList* list, const char* text) {
  const int result = AppendPattern(list, text);
  if (result != 0) Fail(result);
  return result;
}

void ArchiveHandler::FreeList(EntryList* list) { ReleaseEntryList(list); }

bool ArchiveHandler::ReportProgressToCaller(int32_t percent, int32_t chunkBytes) {
  const CallbackSlot<ProgressFunction>& slot = callbacks.onProgress;
  // Only an answer of exactly 1 means go on; 0, 2 or -1 all give false. With no function set, the
  // run simply continues.
  return slot.function == nullptr || slot.function(slot.user, percent, chunkBytes) == 1;
}

}  // namespace vzn
