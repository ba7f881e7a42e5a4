// Arbitrary bytes as an archive: open it, list every entry, test every entry.
// Whatever the bytes say, this must end without a crash, a hang or a leak.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "archive/vzn_archive.h"
#include "fs/file.h"
#include "sys/environment.h"

namespace {

// Passwords are offered a few times, then declined, so that a wrong password
// cannot keep a run asking.
int offeredPasswords = 0;

int OfferPassword(void*, const char*, char* passwordBuffer, const char*) {
  if (++offeredPasswords > 3) return 0;
  std::strcpy(passwordBuffer, "password");
  return 1;
}

bool WriteInput(const char* path, const uint8_t* data, size_t size) {
  vzn::FileHandle file = vzn::OpenFile(path, "wb");
  if (file == vzn::INVALID_FILE) return false;
  const bool written = vzn::WriteBytes(file, data, static_cast<uint32_t>(size)) == static_cast<int64_t>(size);
  vzn::CloseFile(file);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char path[vzn::PATH_BUFFER_SIZE];
  if (path[0] == '\0') {
    char folder[vzn::PATH_BUFFER_SIZE];
    if (!vzn::GetTempFolder(folder, sizeof folder)) return 0;
    std::snprintf(path, sizeof path, "%svzn-fuzz-%d.vzn", folder, static_cast<int>(getpid()));
  }
  if (!WriteInput(path, data, size)) return 0;

  vzn::ExtractCallbacks callbacks = {};
  callbacks.onFilePassword.function = OfferPassword;
  callbacks.onDirectoryPassword.function = OfferPassword;
  offeredPasswords = 0;

  vzn::VznArchive archive;
  archive.SetCallbacks(&callbacks);
  if (archive.Open(path) == 0) {
    vzn::EntryList* include = archive.CreateList(vzn::LIST_KIND_PATTERNS);
    vzn::EntryList* result = archive.CreateList(vzn::LIST_KIND_ENTRIES);
    archive.AddPattern(include, "*.*");
    vzn::ArchiveInfo info;
    archive.List(include, nullptr, nullptr, result, &info);
    archive.FreeList(result);
    archive.FreeList(include);
    archive.Test();
  }
  archive.Close();
  vzn::DeletePath(path);
  return 0;
}
