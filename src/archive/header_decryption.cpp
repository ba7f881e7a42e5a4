#include "archive/header_decryption.h"

#include <cstring>

#include "crypto/blowfish.h"
#include "crypto/wipe.h"
#include "fs/path.h"
#include "sys/result_code.h"

namespace vzn {

HeaderDecryption::HeaderDecryption(const ExtractCallbacks& callbacks, const char* archivePath)
    : enteredDirectoryPassword{}, currentDirectoryPassword{}, callbacks_(callbacks), archivePath_(archivePath) {}

HeaderDecryption::~HeaderDecryption() { Clear(); }

void HeaderDecryption::SetPassword(const char* password) {
  const size_t length = strnlen(password, PATH_CAPACITY);
  std::memcpy(enteredDirectoryPassword, password, length);
  enteredDirectoryPassword[length] = '\0';
  std::memcpy(currentDirectoryPassword, enteredDirectoryPassword, length + 1);
}

void HeaderDecryption::Clear() {
  WipeBytes(enteredDirectoryPassword, sizeof enteredDirectoryPassword);
  WipeBytes(currentDirectoryPassword, sizeof currentDirectoryPassword);
}

// The entered password is offered as the previous one and is not emptied
// first, so the prompt can show it again.
bool HeaderDecryption::AskPassword() {
  const CallbackSlot<DirectoryPasswordFunction>& slot = callbacks_.onDirectoryPassword;
  if (slot.function == nullptr) return false;
  char fileName[PATH_BUFFER_SIZE];
  char previous[PATH_BUFFER_SIZE];
  CopyFileNamePart(archivePath_, fileName);
  std::memcpy(previous, enteredDirectoryPassword, sizeof previous);
  const int answer = slot.function(slot.user, previous, enteredDirectoryPassword, fileName);
  WipeBytes(previous, sizeof previous);
  // The callback may have filled the whole buffer.
  enteredDirectoryPassword[PATH_CAPACITY] = '\0';
  if (answer == 0) return false;
  std::memcpy(currentDirectoryPassword, enteredDirectoryPassword, sizeof currentDirectoryPassword);
  return true;
}

int HeaderDecryption::DecryptHeaderBlock(uint8_t* buffer, uint32_t length, int forcePrompt,
                                         int32_t& resultCode) {
  if ((currentDirectoryPassword[0] == '\0' || forcePrompt == 1) && !AskPassword()) {
    RecordFailure(resultCode, RESULT_STOPPED);
    return 0;
  }
  // The schedule lives for one block only, so no key material outlasts it.
  BlowfishContext context;
  DeriveDirectoryKey(currentDirectoryPassword,
                     static_cast<uint32_t>(std::strlen(currentDirectoryPassword)), context);
  BlowfishDecryptRun(buffer, length, context);
  WipeBytes(&context, sizeof context);
  return 1;
}

}  // namespace vzn
