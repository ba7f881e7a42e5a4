#pragma once
// The file names of a volume set: the next volume has the extension of the
// volume counter, ".001" to ".009", ".010" to ".099", then ".100" and up.
#include <cstdint>

namespace vzn {

// A set that has not ended by then is taken as damaged rather than followed on.
constexpr uint32_t VOLUME_COUNTER_LIMIT = 65535;
// Replaces the extension of fileName (a PATH_BUFFER_SIZE buffer) by the one
// of counter, or appends it; false, the text left alone, when it does not fit.
bool ReplaceVolumeExtension(char* fileName, uint32_t counter);

}  // namespace vzn
