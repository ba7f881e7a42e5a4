#pragma once
// Finding the PCM samples inside a WAV file, so that method 5 can code them
// and store the headers around them as they are.
#include <cstddef>
#include <cstdint>

namespace vzn {

// A file as raw bytes, sample bytes, raw bytes: leadingRaw + sampleBytes +
// trailingRaw is the file's size.
struct PcmLayout {
  uint32_t leadingRaw;
  uint32_t sampleBytes;  // whole sample frames
  uint32_t trailingRaw;
  uint8_t channels;       // 1 or 2
  uint8_t bitsPerSample;  // 8 or 16
};

// True for a RIFF/WAVE file of integer PCM (plain, or the extensible format
// with the PCM subformat) with 8 or 16 bits and 1 or 2 channels, smaller than
// 2 GiB. A data chunk that claims more than the file holds is cut to it.
bool FindWavLayout(const uint8_t* data, size_t size, PcmLayout* layout);

}  // namespace vzn
