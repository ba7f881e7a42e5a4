#pragma once
// The program that an installer starts with: one of the project's stub
// builds, chosen by name, or any file.
#include <string>

#include "pack/installer/installer_encoding.h"

namespace vzn::cli {

struct Stub {
  std::string image;      // the program file's bytes
  TextEncoding encoding;  // what the stub reads its payload's texts in
};

// value: "posix", "windows" (i686), "windows-x64", or the path of a file (a
// Windows program when it begins with "MZ"). Named stubs are looked up in
// $VZN_STUB_DIR when it is set, otherwise in the installed stub folder
// (PREFIX/lib/vzn for vzn in PREFIX/bin), beside the vzn program, and where
// the build puts them. Failure 2 when a stub is missing, naming the
// places looked at and the build that makes it.
Stub LoadStub(const std::string& value);

}  // namespace vzn::cli
