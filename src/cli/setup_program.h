#pragma once
// The programs that an installer starts (setupProgram) and awaits
// (watchName), as the stub takes them from its settings: in mode 2 the text
// before the first bar, in other modes the whole text.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/source_walk.h"
#include "pack/installer/installer_encoding.h"

namespace vzn::cli {

// Gives the program part of *text the engine's separators, which the stub
// expects when it joins the program to the extraction folder; parameters
// stay as they are. A usage error naming option when no program name comes
// before the bar.
void NormalizeProgram(std::string* text, const char* option, int32_t mode);

// A usage error naming option unless the program is one of the stored files
// of items; Windows stubs compare names without regard to case.
void CheckAmongFiles(const std::string& text, const char* option, int32_t mode,
                     const std::vector<SourceItem>& items, TextEncoding encoding);

}  // namespace vzn::cli
