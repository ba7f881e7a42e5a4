/*
 * Drives the archive object for one command and turns whatever went wrong into a single
 * CommandFailure with a readable message. Open holds the first volume, installs the callbacks and
 * opens the archive; operations come after it. During an operation the static callbacks find the
 * session through their user pointer, answer the engine's questions and note the entry in hand,
 * the first failure, refused names, a lack of space or a caught exception. Check has to follow
 * each operation, since it alone reads those notes together with the engine's result and throws.
 */
#include "cli/archive_session.h"

#include <algorithm>
#include <cstring>

#include "archive/master_key.h"
#include "archive/output_path.h"
#include "archive/vzn_archive.h"
#include "cli/interrupt.h"
#include "cli/terminal.h"
#include "fs/file.h"
#include "fs/free_space.h"
#include "fs/output_file.h"
#include "pack/keys/signing.h"
#include "pack/container/volume_names.h"
#include "sys/result_code.h"

namespace vzn::cli {
namespace {

// What the callbacks here return to let the run go on; apart from the overwrite question, they
// return 0 to stop it.
constexpr int kGoOn = 1;
// The overwrite question has its own stop value, returned when answering it throws.
constexpr int kStopOverwriting = 2;

ArchiveSession& SessionOf(void* user) { return *static_cast<ArchiveSession*>(user); }

// The engine passes '\' followed by the stored name.
std::string StoredName(const char* nameInArchive) {
  // Only one leading backslash goes: '\dir\a.txt' becomes 'dir\a.txt', and a name without one is
  // returned unchanged.
  return nameInArchive[0] == '\\' ? nameInArchive + 1 : nameInArchive;
}

}  // namespace

// The archive object with a view of what no operation returns: the comment,
// and whether a split file's next volume was missing. The engine reports that
// entry as damaged data (it is cut short); the message says why.
class ArchiveSession::CommandArchive final : public VznArchive {
 public:
  // Built from pointer and length, so it does not rely on a terminator; an archive without a
  // comment gives an empty string.
  std::string Comment() const {
    return reader.archiveComment != nullptr ? std::string(reader.archiveComment, reader.archiveCommentLength) : "";
  }
  bool VolumeMissing() const { return volumeMissing_; }

 protected:
  bool SwitchToNextVolume(UnpackStream& stream) override {
    const bool switched = VznArchive::SwitchToNextVolume(stream);
    // A switch that fails although a file lies at archivePath does not count as missing. The flag
    // is never cleared, so it still holds when Subject words the message after the run.
    if (!switched && !FileExists(archivePath)) volumeMissing_ = true;
    return switched;
  }

 private:
  bool volumeMissing_ = false;
};

// The trust anchor of signatures for this command, instead of the built-in key.
void UseMasterKey(const std::string& path) {
  // Static, so that the address handed to SetMasterPublicKeyForRun stays valid after this function
  // returns.
  static RsaPublicKey key;
  std::string error;
  if (!ReadPublicKeyFile(path, &key, &error)) throw CommandFailure{5, error};
  SetMasterPublicKeyForRun(&key);
}

// False means that the option is not one of this group and the caller may try it elsewhere. The
// master key takes effect at once and leaves no trace in options.
bool TakeArchiveOption(OptionCursor& cursor, ArchiveOptions* options) {
  if (TakePasswordOption(cursor, &options->passwords)) return true;
  if (cursor.Name() == "--master-key") UseMasterKey(cursor.Value());
  else if (cursor.Name() == "--require-signature") {
    cursor.NoValue();
    options->requireSignature = true;
  } else return false;
  return true;
}

// The list is created by the archive and later filled through it, so the archive must outlive it.
// A constructed object always has a list, as null throws here.
ArchiveList::ArchiveList(ArchiveHandler& archive, int32_t kind) : archive_(archive), list_(archive.CreateList(kind)) {
  if (list_ == nullptr) throw CommandFailure{RESULT_OUT_OF_MEMORY, "not enough memory"};
}

void ArchiveList::AddPattern(const std::string& pattern) {
  if (archive_.AddPattern(list_, pattern.c_str()) != 0) throw CommandFailure{RESULT_OUT_OF_MEMORY, "not enough memory"};
}

// Opens nothing yet. givenPath_ keeps the spelling of the command line for messages, while
// enginePath_ is the base for the names of later volumes. overwrite may be null, and then no
// overwrite question is installed.
ArchiveSession::ArchiveSession(const ArchiveOptions& options, OverwritePolicy* overwrite)
    : archive_(std::make_unique<CommandArchive>()),
      givenPath_(options.archive),
      enginePath_(ToEnginePath(options.archive)),
      requireSignature_(options.requireSignature),
      interactive_(InputIsTerminal()),
      filePassword_(KnownPassword(options.passwords.file, "VZN_PASSWORD"), interactive_, "Password for '%s': "),
      directoryPassword_(KnownPassword(options.passwords.directory, "VZN_DIR_PASSWORD"), interactive_,
                         "Password for the list of entries of '%s': "),
      overwrite_(overwrite) {}

ArchiveSession::~ArchiveSession() {
  // The order matters: the archive closes and lets its held volumes go while heldFile_ is still
  // open, and only then is the handle closed. The test covers a session whose Open never got a
  // handle.
  archive_->Close();
  archive_->HoldFirstVolume(INVALID_FILE);
  if (heldFile_ != INVALID_FILE) CloseFile(heldFile_);
}

ArchiveHandler& ArchiveSession::Archive() { return *archive_; }

std::string ArchiveSession::Comment() const { return archive_->Comment(); }

void ArchiveSession::Open() {
  // The path is made absolute before it is measured, because the engine receives the absolute
  // form: a short relative path can still be too long.
  const std::string absolute = AbsoluteEnginePath(enginePath_);
  if (absolute.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "'" + givenPath_ + "': path longer than 271 bytes"};
  // The engine takes a missing path for an archive that lists as empty.
  if (!FileExists(absolute.c_str())) throw CommandFailure{5, "cannot open '" + givenPath_ + "'"};
  heldFile_ = OpenFile(absolute.c_str(), "r");
  if (heldFile_ == INVALID_FILE) throw CommandFailure{5, "cannot open '" + givenPath_ + "'"};
  // Both the handle and the callbacks must be in place before the archive opens: opening already
  // reads the first volume and may ask for the directory password.
  archive_->HoldFirstVolume(heldFile_);
  InstallCallbacks();
  archive_->Open(absolute.c_str());
  Check();
  // Set only once Check has passed, so that Fail can tell a stop during opening from a stop in a
  // later operation.
  opened_ = true;
}

// A question is installed only if something can answer it: a password at hand or a terminal, or an
// overwrite policy that answers. The others stay empty from the initialisation, and Fail words its
// message to suit.
void ArchiveSession::InstallCallbacks() {
  ExtractCallbacks callbacks = {};
  void* self = this;
  callbacks.onOperationStart = {StartOperation, self};
  callbacks.onEntryStart = {StartEntry, self};
  callbacks.onProgress = {Progress, self};
  callbacks.onEntryDone = {FinishEntry, self};
  if (filePassword_.CanAnswer()) callbacks.onFilePassword = {AnswerFilePassword, self};
  if (directoryPassword_.CanAnswer()) callbacks.onDirectoryPassword = {AnswerDirectoryPassword, self};
  if (overwrite_ != nullptr && overwrite_->Answers()) callbacks.onOverwrite = {AnswerOverwrite, self};
  if (interactive_) callbacks.onNextVolume = {AnswerNextVolume, self};
  archive_->SetCallbacks(&callbacks);
}

void ArchiveSession::Check() {
  progress_.Finish();
  // A caught exception and a lack of space go before the engine's result, because the callbacks
  // stopped the run on their account and the result would show only the stop. Neither note is
  // cleared, so every later Check of this session throws again.
  if (pending_) std::rethrow_exception(pending_);
  if (spaceShortFor_ != 0)
    throw CommandFailure{RESULT_DISK_FULL, std::string(DescribeResult(RESULT_DISK_FULL)) + ": the entries need " +
                                               std::to_string(spaceShortFor_) + " bytes, more than '" +
                                               ToNativePath(spaceFolder_) +
                                               "' has free; nothing was written (--no-space-check skips this check)"};
  const int code = archive_->GetResult();
  // A question that the person declined ends the run, whatever it was about.
  if (code == RESULT_STOPPED && interactive_) Fail(code);
  if (code != 0) Fail(code);
}

SignatureInfo ArchiveSession::CheckSignature() {
  ArchiveList nothing(*archive_, LIST_KIND_PATTERNS);
  ArchiveList result(*archive_, LIST_KIND_ENTRIES);
  nothing.AddPattern("/");
  ArchiveInfo info = {};
  // The listing is run for info.signature alone; the entries in result are not looked at.
  archive_->List(nothing.Get(), nullptr, nullptr, result.Get(), &info);
  // Checked first, so that a failure found by the engine keeps its own code and message;
  // RequireSignature judges only a listing that succeeded.
  Check();
  RequireSignature(info.signature);
  return info.signature;
}

// An archive without a block where one is required is refused as a missing
// block is in a signed archive.
void ArchiveSession::RequireSignature(const SignatureInfo& signature) const {
  // Only the value 1 satisfies the requirement; any other is refused. Without the option nothing
  // is tested here.
  if (requireSignature_ && signature.verified != 1)
    throw CommandFailure{RESULT_SIGNATURE_MALFORMED,
                         "'" + givenPath_ + "' is not signed by the trusted master key (--require-signature)"};
}

// Never returns: each path ends in a throw. The tests go from the most specific cause to the most
// general, so a rejected password wins over whatever code the engine gave, and the plain
// description of the code comes last.
void ArchiveSession::Fail(int code) {
  if (directoryPassword_.KnownRejected())
    throw CommandFailure{RESULT_ENCRYPTED_CHECKSUM_ERROR, "wrong password for the list of entries of '" + givenPath_ + "'"};
  if (filePassword_.KnownRejected()) throw CommandFailure{RESULT_ENCRYPTED_CHECKSUM_ERROR, "wrong password for '" + entryName_ + "'"};
  // Without a terminal only a missing directory password stops an opening.
  if (code == RESULT_STOPPED && !interactive_ && !opened_)
    throw CommandFailure{RESULT_ENCRYPTED_CHECKSUM_ERROR, "the list of entries of '" + givenPath_ +
                                            "' is encrypted: give its password with --dir-password or "
                                            "VZN_DIR_PASSWORD"};
  // Names the first refused entry and counts the rest: three refused names give the first one and
  // "(nor 2 more)".
  if (!refusedNames_.empty() && code == RESULT_INVALID_DATA) {
    std::string message = "cannot write '" + refusedNames_.front() + "': not a valid name on this system";
    if (refusedNames_.size() > 1) message += " (nor " + std::to_string(refusedNames_.size() - 1) + " more)";
    throw CommandFailure{code, message};
  }
  if (code == RESULT_ENCRYPTED_CHECKSUM_ERROR && !filePassword_.CanAnswer())
    throw CommandFailure{RESULT_ENCRYPTED_CHECKSUM_ERROR,
                         "'" + entryName_ + "' is encrypted: give its password with -p or VZN_PASSWORD"};
  throw CommandFailure{code, DescribeResult(code) + Subject(code)};
}

// What the failure concerns, as ": 'name'" or nothing.
std::string ArchiveSession::Subject(int code) const {
  if (code == RESULT_NEXT_VOLUME_MISSING) {
    return ": '" + MissingVolume() + "'" + (interactive_ ? "" : " (nothing is asked without a terminal)");
  }
  // These codes are explained by the output path; if no entry has had one yet, OutputSubject falls
  // back to the archive.
  if (code == 5 || code == 101) return OutputSubject();
  const uint32_t failedVolume = archive_->SignatureFailedVolume();
  if (failedVolume != 0 && code != RESULT_STOPPED)
    return ": volume " + std::to_string(failedVolume) + " ('" + VolumePath(failedVolume) + "')";
  // The first entry reported as failed is preferred, since the run goes on after a failure and the
  // entry in hand may be a later one.
  const std::string& entry = failedEntry_.empty() ? entryName_ : failedEntry_;
  // Damage that no entry reported lies between entries: a header or the
  // archive's end.
  const bool betweenEntries = code == RESULT_INVALID_DATA && failedEntry_.empty();
  if (code == 9977 || entry.empty() || betweenEntries) return ": '" + givenPath_ + "'";
  if (archive_->VolumeMissing()) return ": '" + entry + "' (its next volume '" + MissingVolume() + "' is missing)";
  return ": '" + entry + "'";
}

// The output path, or the link that extraction would not follow on its way.
std::string ArchiveSession::OutputSubject() const {
  if (destination_.empty()) return ": '" + givenPath_ + "'";
  char base[PATH_BUFFER_SIZE];
  char link[PATH_BUFFER_SIZE];
  const char* below = SplitOutputPath(destination_.c_str(), outputFolder_.c_str(), base);
  // Links are looked for only when an output folder is set, and then only below it. If one is
  // found, link holds its path, which the message names instead of the destination.
  if (!outputFolder_.empty() && FindLinkBelow(base, below, link))
    return ": '" + ToNativePath(link) + "' is a link, which extraction never follows";
  return ": '" + ToNativePath(destination_) + "'";
}

// The first volume of the set that is not there.
std::string ArchiveSession::MissingVolume() const {
  std::string path;
  // Counter 1 is the second volume. The loop ends at the first name without a file, or when
  // VolumeName can form no further name, and then the given path stands in.
  for (uint32_t counter = 1; VolumeName(enginePath_, counter, &path); ++counter)
    if (!FileExists(path.c_str())) return ToNativePath(path);
  return givenPath_;
}

// Volume 1 is the file given.
std::string ArchiveSession::VolumePath(uint32_t volume) const {
  std::string path;
  // Volumes count from 1 and name counters from 0, so volume 3 is asked for with counter 2.
  return VolumeName(enginePath_, volume - 1, &path) ? ToNativePath(path) : givenPath_;
}

// Keeps an exception in a callback from unwinding through the engine: it is stored in pending_,
// stop is returned to end the run, and Check rethrows it once the operation has returned. The
// caller picks stop because the questions do not share one stop value.
template <typename Work>
int ArchiveSession::Guarded(Work work, int stop) {
  try {
    return work();
  } catch (...) {
    pending_ = std::current_exception();
    return stop;
  }
}

// The engine announces each volume's total before it writes; a total that
// does not fit makes the next question stop the run.
void ArchiveSession::StartOperation(void* user, uint32_t totalLow, uint32_t totalHigh, int32_t code) {
  ArchiveSession& session = SessionOf(user);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  const uint64_t total = static_cast<uint64_t>(totalHigh) << 32 | totalLow;
  const bool extracting = code == ANNOUNCE_EXTRACT || code == ANNOUNCE_EXTRACT_VOLUMES;
  // A test writes nothing and needs no room, and an empty spaceFolder_ turns the check off. This
  // callback returns nothing, so it can only leave a note for StartEntry.
  if (extracting && !session.spaceFolder_.empty() && !HasRoomFor(session.spaceFolder_.c_str(), total))
    session.spaceShortFor_ = total;
  session.progress_.Start(total);
}

int ArchiveSession::StartEntry(void* user, const char* nameInArchive, const char* destinationPath) {
  ArchiveSession& session = SessionOf(user);
  if (session.spaceShortFor_ != 0) return 0;
  return session.Guarded(
      [&] {
        // Noted before anything can fail or be asked about this entry: the overwrite question
        // shows destination_, and the failure messages use both.
        session.entryName_ = StoredName(nameInArchive);
        session.destination_ = destinationPath;
        session.progress_.SetItem(session.entryName_);
        return Interrupted() ? 0 : kGoOn;
      },
      0);
}

int ArchiveSession::AnswerFilePassword(void* user, const char*, char* buffer, const char* entryFileName) {
  ArchiveSession& session = SessionOf(user);
  return session.Guarded(
      [&] {
        session.progress_.Finish();
        return session.filePassword_.Answer(buffer, entryFileName);
      },
      0);
}

int ArchiveSession::AnswerDirectoryPassword(void* user, const char*, char* buffer, const char* archiveFileName) {
  ArchiveSession& session = SessionOf(user);
  return session.Guarded(
      [&] {
        session.progress_.Finish();
        return session.directoryPassword_.Answer(buffer, archiveFileName);
      },
      0);
}

int ArchiveSession::Progress(void* user, int32_t, int32_t bytesSinceLastReport) {
  // Negative counts become 0, since the cast would turn -1 into 18446744073709551615.
  SessionOf(user).progress_.Advance(static_cast<uint64_t>(std::max(0, bytesSinceLastReport)));
  // Asked at each progress report too, so that an interrupt can end the run in the middle of a
  // long entry.
  return Interrupted() ? 0 : kGoOn;
}

// Ignores the two file records and asks about the path that StartEntry noted. overwrite_ is not
// null here, because InstallCallbacks installs this question only with a policy.
int ArchiveSession::AnswerOverwrite(void* user, FindData*, const FindData*) {
  ArchiveSession& session = SessionOf(user);
  return session.Guarded(
      [&] {
        session.progress_.Finish();
        return session.overwrite_->Answer(ToNativePath(session.destination_));
      },
      kStopOverwriting);
}

int ArchiveSession::AnswerNextVolume(void* user, char* pathBuffer, int32_t, int32_t volumeNumber, int32_t) {
  ArchiveSession& session = SessionOf(user);
  return session.Guarded(
      [&] {
        session.progress_.Finish();
        // pathBuffer works both ways: it arrives with the path of the missing volume, shown in the
        // question, and goes back with the folder typed in.
        const std::string question = "Volume " + std::to_string(volumeNumber) + " ('" + ToNativePath(pathBuffer) +
                                     "') is missing. Folder that holds it (empty to stop): ";
        std::string folder;
        // The end of the input and an empty line both stop the run.
        if (!ReadTerminalLine(question, true, &folder) || folder.empty()) return 0;
        // After the cut the copy writes at most PATH_CAPACITY + 1 bytes, terminator included.
        folder = ToEnginePath(folder).substr(0, static_cast<size_t>(PATH_CAPACITY));
        std::memcpy(pathBuffer, folder.c_str(), folder.size() + 1);
        return kGoOn;
      },
      0);
}

// A refused name has no output path and never reached StartEntry: the
// entry in hand is the one reported here.
int ArchiveSession::FinishEntry(void* user, const char* nameInArchive, const char* destinationPath, int32_t,
                                uint32_t, uint32_t, uint32_t, uint32_t, int32_t entryResult) {
  ArchiveSession& session = SessionOf(user);
  return session.Guarded(
      [&] {
        session.entryName_ = StoredName(nameInArchive);
        session.destination_ = destinationPath;
        // Later failures do not replace the first one, which is the one that Subject names.
        if (entryResult != 0 && session.failedEntry_.empty()) session.failedEntry_ = session.entryName_;
        // An error with an empty destination marks a refused name. These are collected only in a
        // session with an overwrite policy.
        if (entryResult != 0 && destinationPath[0] == '\0' && session.overwrite_ != nullptr)
          session.refusedNames_.push_back(session.entryName_);
        // The listener is optional and hears of successes as well as failures. The answer is to go
        // on even after a failed entry, so one bad entry does not end the run from here.
        if (session.entryDone_) session.entryDone_({StoredName(nameInArchive), entryResult});
        return kGoOn;
      },
      0);
}

}  // namespace vzn::cli
