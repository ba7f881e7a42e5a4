#pragma once
// The fresh folder under the temporary folder that every installation run
// extracts into: temporary folder, a random name, "Temp".
#include "sys/randomness.h"

namespace vzn {

// base: the temporary folder. Creates a private folder of a new random name
// in it (fs/temp_name.h), then its "Temp" folder, whose path goes to folder
// (PATH_BUFFER_SIZE bytes). A name that is taken, in any form, is passed
// over: the run must not extract into a place that someone else prepared.
// False when no folder could be made.
bool CreateExtractionFolder(const char* base, char* folder, RandomSource source = SystemRandomBytes);

}  // namespace vzn
