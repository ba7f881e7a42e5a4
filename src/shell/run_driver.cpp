/*
 * Runs two passes over the archive in the program's own file: one that only lists, for the
 * signature, and one that extracts. Both go through OpenOwnArchive and PatternList, and read the
 * result before they free their lists and close. The two helpers close the archive themselves when
 * they fail, so their callers just return the code. What one pass learns reaches the next through
 * directoryPasswordKnown and authenticityChecked in runState.
 */
#include "shell/run_driver.h"

#include <cstring>

#include "fs/path.h"
#include "shell/installation.h"
#include "shell/signature_text.h"

namespace vzn {

namespace {

// 0 with the archive open, or the failure with the archive closed. After the
// first open of the run, the directory password is not asked again.
ResultCode OpenOwnArchive(Installation& installation) {
  VznArchive& archive = installation.archive;
  RunState& runState = installation.runState;
  // The callbacks and the held file come before Open: opening can ask for the directory password,
  // and the archive is to be read through the handle that is already open, not through whatever
  // file has the name by now.
  InstallCallbacks(installation);
  archive.HoldFirstVolume(runState.ownFile);
  archive.Open(runState.ownPath);
  const ResultCode code = archive.GetResult();
  if (code != 0) {
    archive.Close();
    return code;
  }
  runState.directoryPasswordKnown = 1;
  return 0;
}

// A list of the one pattern, or null with code set and the archive closed.
EntryList* PatternList(VznArchive& archive, const char* pattern, ResultCode& code) {
  EntryList* list = archive.CreateList(LIST_KIND_PATTERNS);
  if (list == nullptr) {
    archive.Close();
    code = RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  archive.AddPattern(list, pattern);
  code = archive.GetResult();
  // From here the list belongs to the caller, who frees it before closing the archive, as the
  // failure path below does.
  if (code == 0) return list;
  archive.FreeList(list);
  archive.Close();
  return nullptr;
}

void ShowVerifiedSignature(Installation& installation, const SignatureInfo& signature) {
  const LanguageTable& table = installation.languageTable;
  char text[SIGNATURE_TEXT_SIZE];
  FormatSignatureText(table, installation.runState.ownPath, signature, text);
  const Question question = {LanguageText(table, TEXT_SIGNATURE_TITLE), text, LanguageText(table, TEXT_OK),
                             nullptr};
  if (installation.sfxSettings.silent <= 0) installation.frontEnd->ShowSignature(question);
  // Set in a silent run too, where nothing was shown, so the next AuthenticityStep returns 0 at
  // once.
  installation.runState.authenticityChecked = 1;
}

}  // namespace

void InstallCallbacks(Installation& installation) {
  void* const user = &installation;
  ExtractCallbacks table = {};
  table.onOperationStart = {&OnOperationStart, user};
  table.onEntryStart = {&OnEntryStart, user};
  table.onFilePassword = {&OnFilePassword, user};
  table.onDirectoryPassword = {&OnDirectoryPassword, user};
  table.onProgress = {&OnProgress, user};
  table.onOverwrite = {&OnOverwrite, user};
  table.onNextVolume = {&OnNextVolume, user};
  table.onEntryDone = {&OnEntryDone, user};
  installation.archive.SetCallbacks(&table);
}

// The pattern "/" selects no entry: the pass serves the signature check only.
ResultCode AuthenticityStep(Installation& installation) {
  VznArchive& archive = installation.archive;
  RunState& runState = installation.runState;
  if (runState.authenticityChecked == 1) return 0;
  ResultCode code = OpenOwnArchive(installation);
  if (code != 0) return code;
  EntryList* patterns = PatternList(archive, "/", code);
  if (patterns == nullptr) return code;
  EntryList* found = archive.CreateList(LIST_KIND_ENTRIES);
  // Zeroed, so a listing that fills in nothing leaves verified at 0, which counts as not verified.
  ArchiveInfo info = {};
  archive.List(patterns, nullptr, nullptr, found, &info);
  code = archive.GetResult();
  // Only a listing that succeeded gets the signature code; a failed one keeps its own.
  if (code == 0 && installation.signatureRequired && info.signature.verified != 1)
    code = RESULT_SIGNATURE_MALFORMED;
  runState.resultCode = code;
  archive.FreeList(found);
  archive.FreeList(patterns);
  archive.Close();
  if (info.signature.verified == 1) ShowVerifiedSignature(installation, info.signature);
  return code;
}

ResultCode ExtractAll(Installation& installation, const char* folder) {
  VznArchive& archive = installation.archive;
  CallbackMemory& memory = installation.callbackMemory;
  ExtractOptions options = {};
  options.size = sizeof options;
  options.pathMode = PATH_MODE_STRIP_BASE;
  options.ignoreSignatureMismatch = 1;
  // At most PATH_CAPACITY characters are taken; a longer folder is cut, not refused.
  const size_t length = strnlen(folder, PATH_CAPACITY);
  std::memcpy(options.destination, folder, length);
  options.destination[length] = '\0';
  RemoveTrailingBackslash(options.destination);  // the options add it again
  ResultCode code = OpenOwnArchive(installation);
  if (code != 0) return code;
  EntryList* patterns = PatternList(archive, "*.*", code);
  if (patterns == nullptr) return code;
  archive.SetOptions(OPTIONS_EXTRACTION, &options);
  CheckSpaceUnder(memory, folder);
  archive.Extract(patterns, nullptr, nullptr);
  // Lack of space goes before whatever the archive reports. It is asked for before the next call
  // takes the folder back from the callbacks' memory. The code is only returned here, not stored
  // in runState.resultCode as AuthenticityStep does.
  code = SpaceRanOut(memory) ? RESULT_DISK_FULL : archive.GetResult();
  CheckSpaceUnder(memory, nullptr);
  archive.FreeList(patterns);
  archive.Close();
  return code;
}

}  // namespace vzn
