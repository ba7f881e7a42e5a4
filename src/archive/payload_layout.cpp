/*
 * Recognises a payload header by its magic, exact stamp, minimum version and a language text
 * length from 1 to 65535.
 */
#include "archive/payload_layout.h"

#include <cstring>

namespace vzn {

bool IsSfxHeader(const uint8_t* bytes) {
  SfxHeader header;
  std::memcpy(&header, bytes, sizeof header);
  return std::memcmp(header.magic, SFX_MAGIC, sizeof SFX_MAGIC) == 0 &&
         header.stamp == SFX_STAMP && header.version >= SFX_VERSION &&
         header.languageTextLength > 0 && header.languageTextLength <= LANGUAGE_TEXT_LIMIT;
}

}  // namespace vzn
