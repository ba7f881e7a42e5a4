#pragma once
// A fresh folder of the process's own under the temporary folder, for work
// files that nobody else may plant, redirect or read (the packed data of an
// archive being written, an archive extracted for verification).
#include <string>

namespace vzn {

// Creates a private folder of a fresh random name (fs/temp_name.h) under the
// temporary folder and sets *folder to its engine path with a trailing '\'.
// False with *error set when it cannot be made.
bool CreatePrivateTempFolder(std::string* folder, std::string* error);

}  // namespace vzn
