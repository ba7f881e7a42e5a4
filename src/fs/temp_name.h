#pragma once
// Fresh names in the shared temporary folder. Any other user may plant a file,
// a folder or a link there at a name that can be foreseen, so names come from
// the operating system's randomness and each is taken by an exclusive create:
// a name in use is passed over, never opened or entered.
#include "fs/file.h"
#include "sys/randomness.h"

namespace vzn {

constexpr int RANDOM_NAME_LENGTH = 8;      // characters of 0-9 and a-v: 40 bits
constexpr int RANDOM_NAME_ATTEMPTS = 100;  // names tried before giving up

// folder, a backslash unless folder is empty or ends in one, RANDOM_NAME_LENGTH
// random characters and suffix, into out (PATH_BUFFER_SIZE bytes). False when
// the source fails or the name does not fit.
bool MakeRandomName(const char* folder, const char* suffix, RandomSource source, char* out);

// Whether the length characters at name could be a name of MakeRandomName
// (without folder and suffix).
bool IsRandomName(const char* name, size_t length);

// A new file in folder (mode 'n' of OpenFile) of a random name ending in
// extension; its name goes to name (PATH_BUFFER_SIZE bytes). INVALID_FILE when
// no name could be made or RANDOM_NAME_ATTEMPTS names were all taken.
FileHandle CreateTempFile(const char* folder, const char* extension, char* name,
                          RandomSource source = SystemRandomBytes);

// The same for a new private folder (fs/private_folder.h); false on failure.
bool CreateTempFolder(const char* folder, char* name, RandomSource source = SystemRandomBytes);

}  // namespace vzn
