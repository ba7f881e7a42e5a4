#pragma once
// Where an entry is written: the destination folder followed by the entry's
// name. Whatever a stored name holds, the path stays inside the destination.
#include <cstdint>

#include "archive/archive_records.h"
#include "fs/name_rules.h"
#include "sys/result_code.h"

namespace vzn {

// True for a relative path of plain components, a directory's closing '\'
// allowed: no root, no empty component and none of dots and spaces alone.
// Windows rules also refuse ':' anywhere (drives, streams), device names
// (CON, NUL, COM1, LPT1, ... with or without extension) and the characters
// that Windows names cannot hold; under POSIX rules ':' is a character like
// any other ("Dpkg::Arch.3perl").
bool IsContainedName(const char* relative, NameRules rules);

// 0 with path (PATH_BUFFER_SIZE bytes) = the destination, a '\' where it
// lacks one, and the name as pathMode and basePath shape it. Otherwise
// RESULT_INVALID_DATA or RESULT_ACCESS_DENIED, with path empty: a path is
// never cut to fit.
int32_t BuildOutputPath(const char* name, const ExtractOptions& options, char* path,
                        NameRules rules = PlatformNameRules());

// Splits an output path into the folder taken as given, into base
// (PATH_BUFFER_SIZE bytes), and the part below it, returned: below the
// destination when path lies there, else below path's own folder (a name that
// an overwrite answer chose). Nothing below base is reached through a link.
const char* SplitOutputPath(const char* path, const char* destination, char* base);

}  // namespace vzn
