#pragma once
// A fresh folder of the process's own under the temporary folder, for work
// files that nobody else may plant, redirect or read (the packed data of an
// archive being written, an archive extracted for verification).
#include <string>

namespace vzn {

// Creates <temporary folder><prefix><random hex> as a private folder and sets
// *folder to its engine path with a trailing '\'. False with *error set when
// it cannot be made.
bool CreatePrivateTempFolder(const std::string& prefix, std::string* folder, std::string* error);

}  // namespace vzn
