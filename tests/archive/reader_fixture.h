#pragma once
// An archive reader over bytes written to a temporary file, with a scripted
// directory password prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/block_fixture.h"
#include "fs/temp_folder.h"

namespace vzn::testing {

// Answers the directory password prompt from a list; declines when the list
// is used up. Records what each prompt was shown.
struct PasswordScript {
  std::vector<std::string> answers;
  size_t calls = 0;
  std::vector<std::string> previous;
  std::vector<std::string> fileNames;

  static int Answer(void* user, const char* previousPassword, char* passwordBuffer, const char* fileName) {
    auto& script = *static_cast<PasswordScript*>(user);
    script.previous.emplace_back(previousPassword);
    script.fileNames.emplace_back(fileName);
    if (script.calls >= script.answers.size()) return 0;
    std::snprintf(passwordBuffer, PATH_BUFFER_SIZE, "%s", script.answers[script.calls++].c_str());
    return 1;
  }
};

// One step of the walk with its own name buffer; releases the entry comment.
struct HeaderStep {
  HeaderStep() {
    std::memset(&record, 0, sizeof record);
    record.name = name;
  }
  ~HeaderStep() { ReleaseEntryComment(record); }
  HeaderStep(const HeaderStep&) = delete;
  HeaderStep& operator=(const HeaderStep&) = delete;

  EntryRecord record;
  char name[PATH_BUFFER_SIZE] = {};
  bool ok = false;
};

class ReaderHarness {
 public:
  ReaderHarness() : decryption(callbacks, archivePath), reader(resultCode, archiveFile, decryption) {
    EXPECT_TRUE(reader.Allocate());
  }
  ~ReaderHarness() { CloseArchive(); }

  // Writes bytes as the archive file "test.vzn" and opens it for reading.
  bool OpenArchive(const Bytes& bytes) {
    CloseArchive();
    const std::string path = folder.Path("test.vzn");
    std::snprintf(archivePath, sizeof archivePath, "%s", path.c_str());
    FILE* file = std::fopen(TempFolder::Native(path).string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    archiveFile = OpenFile(archivePath, "r");
    return written && archiveFile != INVALID_FILE;
  }

  void CloseArchive() {
    if (archiveFile != INVALID_FILE) CloseFile(archiveFile);
    archiveFile = INVALID_FILE;
  }

  void UsePasswords(std::vector<std::string> answers) {
    passwords.answers = std::move(answers);
    callbacks.onDirectoryPassword = {&PasswordScript::Answer, &passwords};
  }

  std::unique_ptr<HeaderStep> Next() {
    auto step = std::make_unique<HeaderStep>();
    step->ok = reader.ReadNextHeader(step->record);
    return step;
  }

  // Opens bytes, finds the archive and puts the walk at its first block.
  bool StartWalk(const Bytes& bytes) {
    if (!OpenArchive(bytes) || !reader.LocateArchive(archiveFile)) return false;
    reader.walkPosition = reader.archiveOffset + reader.archiveHeaderSize;
    return true;
  }

  TempFolder folder;
  char archivePath[PATH_BUFFER_SIZE] = {};
  ExtractCallbacks callbacks{};
  PasswordScript passwords;
  int32_t resultCode = 0;
  FileHandle archiveFile = INVALID_FILE;
  HeaderDecryption decryption;
  ArchiveReader reader;
};

}  // namespace vzn::testing
