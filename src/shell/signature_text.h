#pragma once
// What the signature information says about a verified archive: the
// program's file name, the local date and time of signing, and the signer.
#include <cstddef>

#include "archive/archive_records.h"
#include "shell/language_table.h"

namespace vzn {

constexpr size_t SIGNATURE_TEXT_SIZE = 2048;

// ownPath: the program's own file.
void FormatSignatureText(const LanguageTable& table, const char* ownPath, const SignatureInfo& signature,
                         char* out);

}  // namespace vzn
