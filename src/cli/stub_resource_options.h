#pragma once
// vzn sfx --icon, --product, --product-version, --company: the Windows
// installer's own icon and version text.
#include <string>

#include "cli/option_cursor.h"
#include "cli/stub_location.h"

namespace vzn::cli {

struct StubResourceOptions {
  std::string icon;  // the .ico file; empty keeps the stub's icon
  bool versionGiven = false;
  std::string product;  // empty: "VZN Installer"
  std::string productVersion;  // empty: the tool's own version
  std::string company;
  std::string firstGiven;  // the first of these options on the command line, for messages
};

// True when the cursor's option is one of these (its value taken).
bool TakeStubResourceOption(OptionCursor& cursor, StubResourceOptions* options);

// Rewrites stub->image as the options say; nothing when none was given.
// A usage error for a POSIX stub, a bad icon file or version number, or a
// Windows stub whose layout cannot take new resources; failure 2 when the
// icon file cannot be read.
void ApplyStubResourceOptions(const StubResourceOptions& options, const std::string& stubName, Stub* stub);

}  // namespace vzn::cli
