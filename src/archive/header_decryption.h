#pragma once
// Decryption of the header blocks of an archive whose directory is hidden,
// with the directory password prompt. Owned by the archive object, which also
// owns the callback table and the archive path that it refers to.
#include <cstdint>

#include "archive/extract_callbacks.h"
#include "fs/file.h"

namespace vzn {

class HeaderDecryption {
 public:
  // Both are read at each prompt, so later changes to them take effect.
  HeaderDecryption(const ExtractCallbacks& callbacks, const char* archivePath);
  ~HeaderDecryption();
  HeaderDecryption(const HeaderDecryption&) = delete;
  HeaderDecryption& operator=(const HeaderDecryption&) = delete;

  // Decrypts length cipher bytes in place (the run rounded up to 8 bytes, for
  // which the buffer must have room). Asks for the password when none is in
  // force or forcePrompt is 1. Returns 1, or 0 with resultCode 2926 when no
  // password could be obtained.
  int DecryptHeaderBlock(uint8_t* buffer, uint32_t length, int forcePrompt, int32_t& resultCode);

  // Puts a known password in force (creation options); longer texts are cut.
  void SetPassword(const char* password);
  // Wipes both passwords.
  void Clear();

  char enteredDirectoryPassword[PATH_BUFFER_SIZE];
  char currentDirectoryPassword[PATH_BUFFER_SIZE];

 private:
  bool AskPassword();

  const ExtractCallbacks& callbacks_;
  const char* archivePath_;
};

}  // namespace vzn
