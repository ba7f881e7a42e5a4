#pragma once
// The language table that an installer carries: one built into the tool
// ("en", "de") or a UTF-8 profile file, in the stub's code page.
#include <string>

#include "pack/installer/installer_encoding.h"

namespace vzn::cli {

// The table's text as the stub reads it. A usage error when the file cannot
// be read, a character has no form in the code page, or the stub's loader
// would refuse the table (a missing or empty entry, a signature text
// without exactly four inserts).
std::string InstallerLanguageText(const std::string& value, TextEncoding encoding);

}  // namespace vzn::cli
