#pragma once
// The file names of a volume set, formed as the reader forms them when it
// looks for the next volume.
#include <cstdint>
#include <string>

namespace vzn {

// ".001" to ".009", ".010" to ".099", then ".100" and as many digits as needed.
std::string VolumeExtension(uint32_t counter);

// The path of the volume formed with counter value counter (volume
// counter + 1) of a set whose first file is firstPath: counter 0 is firstPath
// itself; later volumes replace the extension of its file-name part, or append
// one. False when the path would not fit a path buffer.
bool VolumeName(const std::string& firstPath, uint32_t counter, std::string* name);

}  // namespace vzn
