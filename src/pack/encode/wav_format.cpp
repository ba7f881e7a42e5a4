// Everything here comes from the file: every offset and size is checked
// against the data before it is read, in 64-bit arithmetic.
#include "pack/encode/wav_format.h"

#include <cstring>

namespace vzn {
namespace {

constexpr uint64_t kSizeLimit = uint64_t(1) << 31;  // the method's counts are 32-bit signed
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kPlainFormatSize = 16;
constexpr size_t kExtensibleFormatSize = 40;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kSubformatOffset = 24;
// The PCM subformat GUID as stored in the file.
constexpr uint8_t kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

struct SampleFormat {
  uint8_t channels;
  uint8_t bitsPerSample;
};

// The fmt chunk's body: integer PCM of the sizes method 5 codes, with a
// frame size that agrees with them.
bool ReadSampleFormat(const uint8_t* body, uint64_t size, SampleFormat* format) {
  if (size < kPlainFormatSize) return false;
  const uint16_t tag = Le16(body);
  if (tag == kFormatExtensible) {
    if (size < kExtensibleFormatSize) return false;
    if (std::memcmp(body + kSubformatOffset, kPcmSubformat, sizeof kPcmSubformat) != 0) return false;
  } else if (tag != kFormatPcm) {
    return false;
  }
  const uint16_t channels = Le16(body + 2);
  const uint16_t blockAlign = Le16(body + 12);
  const uint16_t bitsPerSample = Le16(body + 14);
  if (channels != 1 && channels != 2) return false;
  if (bitsPerSample != 8 && bitsPerSample != 16) return false;
  if (blockAlign != channels * bitsPerSample / 8) return false;
  format->channels = uint8_t(channels);
  format->bitsPerSample = uint8_t(bitsPerSample);
  return true;
}

}  // namespace

bool FindWavLayout(const uint8_t* data, size_t size, PcmLayout* layout) {
  if (size < kRiffHeaderSize || uint64_t(size) >= kSizeLimit) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  SampleFormat format = {};
  bool formatSeen = false;
  // Chunks are padded to even sizes; the RIFF size is not trusted, the file's is.
  for (uint64_t offset = kRiffHeaderSize; offset + kChunkHeaderSize <= size;) {
    const uint8_t* header = data + offset;
    const uint64_t bodyOffset = offset + kChunkHeaderSize;
    const uint64_t bodySize = Le32(header + 4);
    const uint64_t available = size - bodyOffset;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (formatSeen || bodySize > available) return false;
      if (!ReadSampleFormat(data + bodyOffset, bodySize, &format)) return false;
      formatSeen = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!formatSeen) return false;
      const uint64_t frameBytes = uint64_t(format.channels) * format.bitsPerSample / 8;
      const uint64_t present = bodySize < available ? bodySize : available;
      layout->leadingRaw = uint32_t(bodyOffset);
      layout->sampleBytes = uint32_t(present - present % frameBytes);
      layout->trailingRaw = uint32_t(size - bodyOffset - layout->sampleBytes);
      layout->channels = format.channels;
      layout->bitsPerSample = format.bitsPerSample;
      return true;
    }
    offset = bodyOffset + bodySize + (bodySize & 1);
  }
  return false;
}

}  // namespace vzn
