// Arbitrary bytes as an archive: open it, list every entry, test every entry.
// Whatever the bytes say, this must end without a crash, a hang or a leak.
#include <cstdint>
#include <cstring>

#include "archive/vzn_archive.h"
#include "fs/file.h"
#include "fuzz_input_file.h"

namespace {

// Passwords are offered a few times, then declined, so that a wrong password
// cannot keep a run asking.
int offeredPasswords = 0;

int OfferPassword(void*, const char*, char* passwordBuffer, const char*) {
  if (++offeredPasswords > 3) return 0;
  std::strcpy(passwordBuffer, "password");
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = vzn::fuzzing::WriteInputFile("archive", data, size);
  if (!path) return 0;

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
