// The key of an encrypted entry: the password in force, or one asked for.
#include <cstring>

#include "archive/vzn_archive.h"
#include "crypto/entry_key.h"
#include "crypto/wipe.h"
#include "fs/path.h"
#include "sys/result_code.h"

namespace vzn {

// The user is asked once per archive; a retry after a failed entry asks
// again. An empty answer is the empty password and stays in force too.
int VznArchive::PrepareEntryDecryption(const EntryRecord& record, int forcePrompt) {
  if (record.encryption != AES_KIND_128 && record.encryption != AES_KIND_256) {
    Fail(RESULT_UNKNOWN_FORMAT);
    return 0;
  }
  if (!passwordInForce || forcePrompt != 0) {
    char fileName[PATH_BUFFER_SIZE];
    CopyFileNamePart(record.name, fileName);
    if (AskEntryPassword(fileName) == 0) return 0;
  }
  const auto length = static_cast<uint32_t>(strnlen(currentPassword, PATH_CAPACITY));
  if (DeriveEntryKey(currentPassword, length, record.encryption, packedSource.DecryptContext()) != 1) {
    Fail(RESULT_INVALID_ARGUMENTS);
    return 0;
  }
  return 1;
}

// Without a callback nothing is asked and no result code is set.
int VznArchive::AskEntryPassword(const char* entryFileName) {
  const CallbackSlot<FilePasswordFunction>& slot = callbacks.onFilePassword;
  if (slot.function == nullptr) return 0;
  char previous[PATH_BUFFER_SIZE];
  std::memcpy(previous, enteredPassword, sizeof previous);
  WipeBytes(enteredPassword, sizeof enteredPassword);
  const int answer = slot.function(slot.user, previous, enteredPassword, entryFileName);
  WipeBytes(previous, sizeof previous);
  enteredPassword[PATH_CAPACITY] = '\0';  // the callback may have filled the buffer
  if (answer == 0) {
    Fail(RESULT_STOPPED);
    return 0;
  }
  std::memcpy(currentPassword, enteredPassword, sizeof currentPassword);
  passwordInForce = true;
  return 1;
}

}  // namespace vzn
