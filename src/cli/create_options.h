#pragma once
// The options that shape a new archive, shared by create and sfx (an
// installer carries an archive built the same way).
#include <cstdint>
#include <optional>
#include <string>

#include "cli/option_cursor.h"
#include "cli/password_option.h"
#include "pack/container/entry_compression.h"
#include "pack/keys/signing.h"

namespace vzn::cli {

struct CreateOptions {
  CompressionSettings compression;
  bool verify = false;  // extract the written archive again and compare with the sources
  bool solid = false;  // create's default; an installer is solid unless --no-solid
  // Relative source paths are found, and named, from here (engine form;
  // empty: the current folder).
  std::string sourceFolder;
  // Files are encrypted when a password is given, the empty one included;
  // the list of entries when a directory password is given.
  PasswordOptions passwords;
  uint32_t encryption = 2;  // AES-256 unless --aes says otherwise
  std::optional<std::string> aes;
  uint64_t volumeSize = 0;
  std::optional<std::string> comment;
  // Signing: both files or neither (native paths).
  std::string signKeyPath;
  std::string certificatePath;
  DigestSelector digest = DigestSelector::Sha512;
};

// Takes the option under the cursor when it is one of create's; false for
// any other.
bool TakeCreateOption(OptionCursor& cursor, CreateOptions* options);
// The checks that need every option seen: a usage error when they disagree.
void FinishCreateOptions(CreateOptions* options);

}  // namespace vzn::cli
