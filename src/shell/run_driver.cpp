#include "shell/run_driver.h"

#include <cstring>

#include "archive/vzn_archive.h"
#include "fs/path.h"
#include "shell/engine_callbacks.h"
#include "shell/language_table.h"
#include "shell/run_state.h"
#include "shell/sfx_settings.h"
#include "shell/signature_text.h"
#include "ui/front_end.h"

namespace vzn {

namespace {

// The one archive object of the process, there before the program's main
// routine runs.
VznArchive archive;

// 0 with the archive open, or the failure with the archive closed. After the
// first open of the run, the directory password is not asked again.
ResultCode OpenOwnArchive() {
  InstallCallbacks();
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
EntryList* PatternList(const char* pattern, ResultCode& code) {
  EntryList* list = archive.CreateList(LIST_KIND_PATTERNS);
  if (list == nullptr) {
    archive.Close();
    code = RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  archive.AddPattern(list, pattern);
  code = archive.GetResult();
  if (code == 0) return list;
  archive.FreeList(list);
  archive.Close();
  return nullptr;
}

void ShowVerifiedSignature(const SignatureInfo& signature) {
  char text[SIGNATURE_TEXT_SIZE];
  FormatSignatureText(signature, text);
  const Question question = {LanguageText(TEXT_SIGNATURE_TITLE), text, LanguageText(TEXT_OK), nullptr};
  if (sfxSettings.silent <= 0) ActiveFrontEnd().ShowSignature(question);
  runState.authenticityChecked = 1;
}

}  // namespace

bool signatureRequired = false;

void InstallCallbacks() {
  ExtractCallbacks table = {};
  table.onOperationStart = {&OnOperationStart, nullptr};
  table.onEntryStart = {&OnEntryStart, nullptr};
  table.onFilePassword = {&OnFilePassword, nullptr};
  table.onDirectoryPassword = {&OnDirectoryPassword, nullptr};
  table.onProgress = {&OnProgress, nullptr};
  table.onOverwrite = {&OnOverwrite, nullptr};
  table.onNextVolume = {&OnNextVolume, nullptr};
  table.onEntryDone = {&OnEntryDone, nullptr};
  archive.SetCallbacks(&table);
}

// The pattern "/" selects no entry: the pass serves the signature check only.
ResultCode AuthenticityStep() {
  if (runState.authenticityChecked == 1) return 0;
  ResultCode code = OpenOwnArchive();
  if (code != 0) return code;
  EntryList* patterns = PatternList("/", code);
  if (patterns == nullptr) return code;
  EntryList* found = archive.CreateList(LIST_KIND_ENTRIES);
  ArchiveInfo info = {};
  archive.List(patterns, nullptr, nullptr, found, &info);
  code = archive.GetResult();
  if (code == 0 && signatureRequired && info.signature.verified != 1) code = RESULT_SIGNATURE_MALFORMED;
  runState.resultCode = code;
  archive.FreeList(found);
  archive.FreeList(patterns);
  archive.Close();
  if (info.signature.verified == 1) ShowVerifiedSignature(info.signature);
  return code;
}

ResultCode ExtractAll(const char* folder) {
  ExtractOptions options = {};
  options.size = sizeof options;
  options.pathMode = PATH_MODE_STRIP_BASE;
  options.ignoreSignatureMismatch = 1;
  const size_t length = strnlen(folder, PATH_CAPACITY);
  std::memcpy(options.destination, folder, length);
  options.destination[length] = '\0';
  RemoveTrailingBackslash(options.destination);  // the options add it again
  ResultCode code = OpenOwnArchive();
  if (code != 0) return code;
  EntryList* patterns = PatternList("*.*", code);
  if (patterns == nullptr) return code;
  archive.SetOptions(OPTIONS_EXTRACTION, &options);
  CheckSpaceUnder(folder);
  archive.Extract(patterns, nullptr, nullptr);
  code = SpaceRanOut() ? RESULT_DISK_FULL : archive.GetResult();
  CheckSpaceUnder(nullptr);
  archive.FreeList(patterns);
  archive.Close();
  return code;
}

}  // namespace vzn
