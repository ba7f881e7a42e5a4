/*
 * Settles an entry's coding from its level, its first bytes or its size alone, keeping no state
 * between calls.
 */
#include "pack/encode/method_choice.h"

#include <cstring>

namespace vzn {

uint8_t LzMethodForLevel(int level) {
  if (level <= 2) return 1;
  if (level <= 5) return 2;
  if (level <= 7) return 3;
  return 4;
}

bool LooksExecutable(const uint8_t* data, size_t size) {
  static const uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
  if (size >= 2 && data[0] == 'M' && data[1] == 'Z') return true;
  return size >= sizeof kElfMagic && std::memcmp(data, kElfMagic, sizeof kElfMagic) == 0;
}

// size is below ENCODED_SIZE_LIMIT.
PcmLayout ByteSampleLayout(size_t size) {
  // Zeroing leaves no raw bytes on either side, so the samples alone add up to size, as
  // EncodeMethod5 demands.
  PcmLayout layout{};
  layout.sampleBytes = static_cast<uint32_t>(size);
  layout.channels = 1;
  layout.bitsPerSample = 8;
  return layout;
}

}  // namespace vzn
