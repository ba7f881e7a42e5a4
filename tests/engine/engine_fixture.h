/*
 * Gives engine tests a temporary folder, generated archives and an engine whose callbacks answer
 * from scripts. A test describes entries, writes them to disk, fills in the recorder's answers and
 * runs an extraction or a test of the archive; it then compares the result code, the recorded
 * calls and the files on disk. The callback table carries the recorder's address, so the recorder
 * must stay where it is while the engine can call it. One archive object serves several runs in a
 * row, and both run helpers close it before opening the next file.
 */
#pragma once
// Archives written by the writer into a temporary folder, an archive object
// to open them with, and callbacks that record what the engine tells them
// and answer from scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/vzn_archive.h"
#include "fs/temp_folder.h"
#include "pack/container/archive_writer.h"

namespace vzn::testing {

// An archive object whose state tests may look at.
class InspectableArchive : public VznArchive {
 public:
  using VznArchive::archivePath;
  using VznArchive::creationOptions;
  using VznArchive::currentPassword;
  using VznArchive::options;
  using VznArchive::reader;
  using VznArchive::volumes;
};

// What one onEntryDone call reported, with the size joined from its two halves. The path is empty
// for an entry whose name was refused.
struct EntryDone {
  std::string name;
  std::string path;
  int32_t operation;
  uint64_t unpackedSize;
  int32_t result;
};

// The callbacks are static and find their object through the user pointer. Assigning Recorder{} to
// an existing recorder clears its records and scripts but keeps its address, so a table made
// earlier still reaches it.
struct Recorder {
  std::vector<std::string> started;        // name in archive, as onEntryStart saw it
  std::vector<std::string> startedPaths;
  std::vector<EntryDone> done;
  std::vector<uint64_t> totals;             // onOperationStart
  std::vector<int32_t> operationCodes;
  // These three answers are fixed for the whole run: 1 lets it go on, 0 stops it with
  // RESULT_STOPPED.
  int32_t entryStartAnswer = 1;
  int32_t entryDoneAnswer = 1;
  int32_t progressAnswer = 1;

  std::vector<std::string> passwords;       // answers in turn; declined when used up
  std::vector<std::string> passwordFileNames;
  std::vector<std::string> previousPasswords;

  std::vector<int> overwriteAnswers;        // answers in turn; then 0
  std::vector<FindData> incoming;
  std::string renameTo;                     // written for answer 3

  std::vector<std::string> volumeFolders;   // answers in turn; declined when used up
  std::vector<std::string> volumePrompts;   // the buffer as each prompt saw it
  std::vector<int32_t> volumeNumbers;

  std::vector<int32_t> percents;

  static void OperationStart(void* user, uint32_t low, uint32_t high, int32_t code) {
    auto& self = *static_cast<Recorder*>(user);
    // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined. High 1
    // and low 5 give 4294967301.
    self.totals.push_back(static_cast<uint64_t>(high) << 32 | low);
    self.operationCodes.push_back(code);
  }
  static int EntryStart(void* user, const char* name, const char* path) {
    auto& self = *static_cast<Recorder*>(user);
    self.started.emplace_back(name);
    self.startedPaths.emplace_back(path);
    return self.entryStartAnswer;
  }
  static int FilePassword(void* user, const char* previous, char* buffer, const char* fileName) {
    auto& self = *static_cast<Recorder*>(user);
    self.previousPasswords.emplace_back(previous);
    self.passwordFileNames.emplace_back(fileName);
    // The call is recorded first, so the size is the number of this call, counted from 1. With one
    // scripted password the first call uses index 0, and the second finds 2 > 1 and declines.
    if (self.passwordFileNames.size() > self.passwords.size()) return 0;
    std::snprintf(buffer, PATH_BUFFER_SIZE, "%s", self.passwords[self.passwordFileNames.size() - 1].c_str());
    return 1;
  }
  static int Progress(void* user, int32_t percent, int32_t) {
    static_cast<Recorder*>(user)->percents.push_back(percent);
    return static_cast<Recorder*>(user)->progressAnswer;
  }
  static int Overwrite(void* user, FindData* existing, const FindData* incoming) {
    auto& self = *static_cast<Recorder*>(user);
    // Copies the record, as the pointer need not stay valid after the callback returns. The count
    // of copies also tells which answer is due.
    self.incoming.push_back(*incoming);
    const size_t call = self.incoming.size() - 1;
    const int answer = call < self.overwriteAnswers.size() ? self.overwriteAnswers[call] : 0;
    // The new name goes back to the engine in the existing file's record, the only one of the two
    // that is writable.
    if (answer == OVERWRITE_ANSWER_RENAME)
      std::snprintf(existing->fileName, sizeof existing->fileName, "%s", self.renameTo.c_str());
    return answer;
  }
  static int NextVolume(void* user, char* buffer, int32_t, int32_t number, int32_t) {
    auto& self = *static_cast<Recorder*>(user);
    // Must come before the answer is written, because the same buffer carries the prompt in and
    // the folder out.
    self.volumePrompts.emplace_back(buffer);
    self.volumeNumbers.push_back(number);
    if (self.volumePrompts.size() > self.volumeFolders.size()) return 0;
    std::snprintf(buffer, PATH_BUFFER_SIZE, "%s", self.volumeFolders[self.volumePrompts.size() - 1].c_str());
    return 1;
  }
  static int Done(void* user, const char* name, const char* path, int32_t operation, uint32_t low,
                  uint32_t high, uint32_t, uint32_t, int32_t result) {
    auto& self = *static_cast<Recorder*>(user);
    self.done.push_back({name, path, operation, static_cast<uint64_t>(high) << 32 | low, result});
    return self.entryDoneAnswer;
  }

  // Every slot that the engine calls; the scripts decide the answers.
  ExtractCallbacks Table() {
    // Slots that are not set here stay zero. A test may also clear one afterwards, before it calls
    // SetCallbacks, to act as a caller without that callback.
    ExtractCallbacks table{};
    table.onOperationStart = {&OperationStart, this};
    table.onEntryStart = {&EntryStart, this};
    table.onFilePassword = {&FilePassword, this};
    table.onProgress = {&Progress, this};
    table.onOverwrite = {&Overwrite, this};
    table.onNextVolume = {&NextVolume, this};
    table.onEntryDone = {&Done, this};
    return table;
  }

  // Names in the order in which entries finished, failed ones included.
  std::vector<std::string> DoneNames() const {
    std::vector<std::string> names;
    for (const EntryDone& entry : done) names.push_back(entry.name);
    return names;
  }
};

// Owns a pattern or entry list.
class ListHolder {
 public:
  // The handler is kept by reference and has to outlive the holder, whose destructor frees the
  // list through it.
  ListHolder(ArchiveHandler& handler, int kind, std::initializer_list<const char*> patterns = {})
      : handler_(handler), list_(handler.CreateList(kind)) {
    for (const char* pattern : patterns) handler.AddPattern(list_, pattern);
  }
  ~ListHolder() { handler_.FreeList(list_); }
  ListHolder(const ListHolder&) = delete;
  ListHolder& operator=(const ListHolder&) = delete;
  EntryList* get() const { return list_; }
  // Only for a list whose items are entry records: a pattern list holds text in the same field,
  // and the cast would misread it. The pointers are borrowed from the list, so don't use them once
  // the holder is gone.
  std::vector<const EntryRecord*> Entries() const {
    std::vector<const EntryRecord*> entries;
    for (const EntryListNode* node = list_->first; node != nullptr; node = node->next)
      entries.push_back(static_cast<const EntryRecord*>(node->item));
    return entries;
  }

 private:
  ArchiveHandler& handler_;
  EntryList* list_;
};

// Repeatable test bytes that differ by seed. The i >> 8 term keeps blocks of 256 from being
// identical: with seed 1, byte 0 is 17 and byte 256 is 18.
inline std::string Pattern(size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + seed * 17 + (i >> 8));
  return bytes;
}

// A stamp of 7 April 2005, 10:30:02 (local time), and the minute before and after.
constexpr uint32_t kStamp = 0x328753C1;
// Minutes start at bit 5 of a DOS stamp, so 1 << 5 is one minute. From 30 this gives 29 and 31,
// with no carry into the hour.
constexpr uint32_t kStampMinuteBefore = kStamp - (1u << 5);
constexpr uint32_t kStampMinuteAfter = kStamp + (1u << 5);

inline EntryDescription StampedFile(std::string name, std::string contents, uint32_t dosTime = kStamp) {
  EntryDescription entry = FileEntry(std::move(name), std::move(contents));
  entry.dosTime = dosTime;
  return entry;
}

// a.txt in the first volume, big.bin split over all three, c.txt in the last.
inline const std::string kBig = Pattern(3000, 5);
// The 3000 bytes of big.bin equal two whole volumes of 1500, so headers and the small files push
// the set into a third.
inline ArchiveDescription ThreeVolumes() {
  ArchiveDescription archive;
  archive.multiVolume = true;
  archive.volumeSize = 1500;
  archive.items.push_back(StampedFile("a.txt", "alpha"));
  archive.items.push_back(StampedFile("big.bin", kBig));
  archive.items.push_back(StampedFile("c.txt", "gamma"));
  return archive;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(folder.Ready());
    table = recorder.Table();
    archive.SetCallbacks(&table);
  }

  // Writes the archive; the path of its first volume.
  std::string Write(const ArchiveDescription& description, const std::string& name = "test.vzn") {
    // A second Write under the default name replaces the first archive, and a test can reach the
    // file again as "test.vzn".
    const std::string path = folder.Path(name);
    std::string error;
    EXPECT_TRUE(WriteArchiveFiles(description, path, nullptr, &error)) << error;
    return path;
  }

  // The extraction options as the shell fills them.
  ExtractOptions Options(const std::string& destination) const {
    // Fields not set here stay zero; tests change single ones on the returned copy.
    ExtractOptions options{};
    options.size = sizeof options;
    options.pathMode = PATH_MODE_STRIP_BASE;
    options.ignoreSignatureMismatch = 1;
    std::snprintf(options.destination, sizeof options.destination, "%s", destination.c_str());
    return options;
  }

  // Open, Extract with the patterns into destination, and the result.
  int32_t ExtractTo(const std::string& archivePath, const ExtractOptions& options,
                    std::initializer_list<const char*> patterns = {"*.*"}) {
    archive.Close();
    archive.Open(archivePath.c_str());
    // A failed open returns its own code, and nothing is extracted.
    if (archive.GetResult() != 0) return archive.GetResult();
    ListHolder include(archive, LIST_KIND_PATTERNS, patterns);
    archive.SetOptions(OPTIONS_EXTRACTION, &options);
    archive.Extract(include.get(), nullptr, nullptr);
    // The result is read before include is destroyed, so freeing the list cannot affect it.
    return archive.GetResult();
  }

  // Returns the code of the failed open, or else that of the test run.
  int32_t TestArchive(const std::string& archivePath) {
    archive.Close();
    archive.Open(archivePath.c_str());
    if (archive.GetResult() == 0) archive.Test();
    return archive.GetResult();
  }

  static std::filesystem::path Native(const std::string& path) { return TempFolder::Native(path); }
  static bool Exists(const std::string& path) { return std::filesystem::exists(Native(path)); }
  // A missing file also reads as an empty string, so check Exists where that difference matters.
  static std::string Contents(const std::string& path) {
    std::ifstream in(Native(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::string& path, const std::string& bytes) {
    // An output stream does not create folders, so the parents have to be there first.
    std::filesystem::create_directories(Native(path).parent_path());
    std::ofstream(Native(path), std::ios::binary) << bytes;
  }
  // Every file and folder under path, relative and in '\' form, sorted.
  static std::vector<std::string> Tree(const std::string& path) {
    std::vector<std::string> names;
    // A missing folder and an empty one both give an empty list.
    if (!Exists(path)) return names;
    const std::filesystem::path root = Native(path);
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
      std::string name = std::filesystem::relative(item.path(), root).generic_string();
      for (char& c : name)
        if (c == '/') c = '\\';
      names.push_back(name);
    }
    // Directory iteration has no fixed order. Sorting follows the change of separators, since '/'
    // and '\' sort differently against other characters.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Members are destroyed in reverse order: the archive goes first, then the table and recorder it
  // was given, and the folder with the files last.
  TempFolder folder;
  Recorder recorder;
  ExtractCallbacks table{};
  InspectableArchive archive;
};

}  // namespace vzn::testing
