#pragma once
// One archive opened for list, test or extract, and the callbacks through
// which the engine reports to the command and asks its questions. Without a
// terminal nothing is asked: the question slots stay empty, so a missing
// volume or password ends the operation with its result code.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_handler.h"
#include "cli/option_cursor.h"
#include "cli/overwrite_policy.h"
#include "cli/password_option.h"
#include "cli/password_supplier.h"
#include "cli/progress_bar.h"

namespace vzn::cli {

// The options that list, test and extract share.
struct ArchiveOptions {
  std::string archive;  // as given
  PasswordOptions passwords;
  bool requireSignature = false;  // refuse what is not verified-signed
};

// Takes the password options, --master-key and --require-signature from the
// cursor; false for any other option.
bool TakeArchiveOption(OptionCursor& cursor, ArchiveOptions* options);

// A list of the archive object's, freed through it.
class ArchiveList {
 public:
  // Memory failure (8) when the object could not make the list.
  ArchiveList(ArchiveHandler& archive, int32_t kind);
  ~ArchiveList() { archive_.FreeList(list_); }
  ArchiveList(const ArchiveList&) = delete;
  ArchiveList& operator=(const ArchiveList&) = delete;

  EntryList* Get() const { return list_; }
  void AddPattern(const std::string& pattern);

 private:
  ArchiveHandler& archive_;
  EntryList* list_;
};

// An entry that the engine has finished with.
struct EntryReport {
  std::string name;  // as stored
  int result;
};

class ArchiveSession {
 public:
  // overwrite: the policy of an extraction, or null.
  ArchiveSession(const ArchiveOptions& options, OverwritePolicy* overwrite);
  ~ArchiveSession();
  ArchiveSession(const ArchiveSession&) = delete;
  ArchiveSession& operator=(const ArchiveSession&) = delete;

  ArchiveHandler& Archive();
  // The archive's comment as Open found it; empty when it has none.
  std::string Comment() const;
  const std::string& EnginePath() const { return enginePath_; }
  // Installs the callbacks and opens the archive; a failure throws.
  void Open();
  // Throws the failure that the archive's result code stands for, if any.
  void Check();
  // The signature step that the installer runs too: a listing that selects
  // nothing checks every volume's signature. Throws on a failed check, and
  // with --require-signature on an archive that is not verified-signed.
  SignatureInfo CheckSignature();
  // Throws, with --require-signature, unless signature was verified.
  void RequireSignature(const SignatureInfo& signature) const;
  void OnEntryDone(std::function<void(const EntryReport&)> hook) { entryDone_ = std::move(hook); }
  // Before each volume of an extraction writes anything, compares what its
  // entries need with the free space under folder (engine form); when they
  // do not fit, the run stops with the disk-full result.
  void CheckSpaceUnder(const std::string& folder) { spaceFolder_ = folder; }
  // The engine path of the folder that an extraction writes into, so that a
  // link in the way can be named.
  void SetOutputFolder(const std::string& folder) { outputFolder_ = folder; }

 private:
  [[noreturn]] void Fail(int code);
  std::string Subject(int code) const;
  std::string OutputSubject() const;
  std::string MissingVolume() const;
  std::string VolumePath(uint32_t volume) const;
  void InstallCallbacks();
  // Runs a callback's work; an exception is kept for Check and stops the engine.
  template <typename Work>
  int Guarded(Work work, int stop);

  static void StartOperation(void* user, uint32_t totalLow, uint32_t totalHigh, int32_t operationCode);
  static int StartEntry(void* user, const char* nameInArchive, const char* destinationPath);
  static int AnswerFilePassword(void* user, const char* previous, char* buffer, const char* entryFileName);
  static int AnswerDirectoryPassword(void* user, const char* previous, char* buffer, const char* archiveFileName);
  static int Progress(void* user, int32_t percent, int32_t bytesSinceLastReport);
  static int AnswerOverwrite(void* user, FindData* existing, const FindData* incoming);
  static int AnswerNextVolume(void* user, char* pathBuffer, int32_t zero, int32_t volumeNumber, int32_t again);
  static int FinishEntry(void* user, const char* nameInArchive, const char* destinationPath, int32_t operationCode,
                         uint32_t unpackedLow, uint32_t unpackedHigh, uint32_t packedLow, uint32_t packedHigh,
                         int32_t entryResult);

  class CommandArchive;
  std::unique_ptr<CommandArchive> archive_;
  std::string givenPath_;
  std::string enginePath_;
  bool requireSignature_;
  // The archive's first file, opened once: the signature check and every
  // later read see this file, whatever the name comes to hold meanwhile.
  FileHandle heldFile_ = INVALID_FILE;
  bool interactive_;
  bool opened_ = false;
  PasswordSupplier filePassword_;
  PasswordSupplier directoryPassword_;
  OverwritePolicy* overwrite_;
  ProgressBar progress_;
  std::function<void(const EntryReport&)> entryDone_;
  std::string entryName_;    // of the entry in hand, as stored
  std::string destination_;  // its output path
  std::string outputFolder_;
  std::string failedEntry_;  // the first entry that failed, as stored
  std::vector<std::string> refusedNames_;  // names that could not become paths
  std::exception_ptr pending_;
  std::string spaceFolder_;  // empty: no space check
  uint64_t spaceShortFor_ = 0;  // bytes that did not fit; 0 while all fits
};

}  // namespace vzn::cli
