#include "fs/temp_name.h"

#include <cstdio>
#include <cstring>

#include "fs/private_folder.h"

namespace vzn {

namespace {

// Lower case only: the names of Windows folders ignore case.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";

}  // namespace

bool IsRandomName(const char* name, size_t length) {
  if (length != RANDOM_NAME_LENGTH) return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] == '\0' || std::strchr(kDigits, name[i]) == nullptr) return false;
  return true;
}

bool MakeRandomName(const char* folder, const char* suffix, RandomSource source, char* out) {
  // Five bytes give eight characters of five bits each.
  static_assert(RANDOM_NAME_LENGTH == 8, "40 random bits");
  unsigned char bytes[5];
  if (!source(bytes, sizeof bytes)) return false;
  uint64_t bits = 0;
  for (unsigned char byte : bytes) bits = bits << 8 | byte;
  char random[RANDOM_NAME_LENGTH + 1];
  for (int i = 0; i < RANDOM_NAME_LENGTH; ++i, bits >>= 5) random[i] = kDigits[bits & 31];
  random[RANDOM_NAME_LENGTH] = '\0';
  const size_t folderLength = std::strlen(folder);
  const char* separator = folderLength > 0 && folder[folderLength - 1] != '\\' ? "\\" : "";
  const int length =
      std::snprintf(out, PATH_BUFFER_SIZE, "%s%s%s%s", folder, separator, random, suffix);
  return length > 0 && length < PATH_BUFFER_SIZE;
}

// Every failure counts as a taken name: the cause cannot always be told apart
// (a planted link, a folder that vanished), and the attempts are few and quick.
FileHandle CreateTempFile(const char* folder, const char* extension, char* name,
                          RandomSource source) {
  for (int attempt = 0; attempt < RANDOM_NAME_ATTEMPTS; ++attempt) {
    if (!MakeRandomName(folder, extension, source, name)) return INVALID_FILE;
    const FileHandle file = OpenFile(name, "n");
    if (file != INVALID_FILE) return file;
  }
  return INVALID_FILE;
}

bool CreateTempFolder(const char* folder, char* name, RandomSource source) {
  for (int attempt = 0; attempt < RANDOM_NAME_ATTEMPTS; ++attempt) {
    if (!MakeRandomName(folder, "", source, name)) return false;
    if (MakePrivateDirectory(name)) return true;
  }
  return false;
}

}  // namespace vzn
