#pragma once
// The password options of every command that takes passwords. A password
// given as an argument shows in the process list, so there are two other
// ways: "-p -" reads one line of standard input, "--password-file FILE" the
// first line of FILE (each without its line end). An empty line is the
// empty password, which is a password like any other.
#include <optional>
#include <string>

#include "cli/option_cursor.h"

namespace vzn::cli {

struct PasswordOptions {
  std::optional<std::string> file;       // -p, --password, --password-file
  std::optional<std::string> directory;  // --dir-password, --dir-password-file
};

// Takes a password option from the cursor, reading standard input or the
// file at once; false for any other option. A usage error when standard input
// or the file has no line, failure 5 when the file cannot be read.
bool TakePasswordOption(OptionCursor& cursor, PasswordOptions* passwords);

}  // namespace vzn::cli
