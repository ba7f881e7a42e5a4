#pragma once
// --verify: the archive just written is extracted by the engine, as `vzn
// extract` or the installer extracts it, into a private temporary folder,
// and every file is compared with its source byte for byte.
#include <vector>

#include "cli/archive_output.h"
#include "cli/create_options.h"
#include "cli/source_walk.h"

namespace vzn::cli {

// Names each file that differs from its source on standard output, then
// throws. An archive that does not extract throws the engine's failure.
void VerifyArchive(const CreateOptions& options, const std::vector<SourceItem>& items, const ArchiveOutput& output);

}  // namespace vzn::cli
