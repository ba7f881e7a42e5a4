#pragma once
// What suits an entry's contents: method 5 for PCM sound, the LZ methods for
// everything else, with the x86 call filter for executables.
#include <cstddef>
#include <cstdint>

#include "pack/encode/wav_format.h"

namespace vzn {

constexpr uint8_t METHOD_STORED = 0;
constexpr uint8_t METHOD_SOUND = 5;

// Methods 1 to 4 decode alike; the number only records how hard the writer
// tried (levels 1-2, 3-5, 6-7, 8-9).
uint8_t LzMethodForLevel(int level);

// A PE ("MZ") or ELF image, whose relative call targets the call filter
// turns into absolute ones that repeat.
bool LooksExecutable(const uint8_t* data, size_t size);

// Any bytes as 8-bit samples of one channel: method 5 on a file that is no
// WAV of PCM (FindWavLayout), when it is asked for by name.
PcmLayout ByteSampleLayout(size_t size);

}  // namespace vzn
