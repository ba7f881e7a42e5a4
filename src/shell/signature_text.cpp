#include "shell/signature_text.h"

#include <cstring>

#include "fs/path.h"
#include "shell/entry_format.h"
#include "sys/date_format.h"

namespace vzn {

void FormatSignatureText(const LanguageTable& table, const char* ownPath, const SignatureInfo& signature,
                         char* out) {
  char date[PATH_BUFFER_SIZE];
  char time[PATH_BUFFER_SIZE];
  char signer[PATH_BUFFER_SIZE];
  FormatLocalDate(signature.signedAt, date, sizeof date);
  FormatLocalTime(signature.signedAt, false, time, sizeof time);
  // The name comes from the archive; it is shown only up to its buffer's end.
  const size_t length = strnlen(signature.signerName, PATH_CAPACITY);
  std::memcpy(signer, signature.signerName, length);
  signer[length] = '\0';
  FormatEntry(out, SIGNATURE_TEXT_SIZE, LanguageText(table, TEXT_SIGNATURE), "ssss", FileNamePart(ownPath),
              date, time, signer);
}

}  // namespace vzn
