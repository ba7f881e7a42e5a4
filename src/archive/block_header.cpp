/*
 * Recomputes a block's CRC to compare with its stored check.
 */
#include "archive/block_header.h"

#include "crypto/crc32.h"

namespace vzn {

bool HeaderCheckMatches(const uint8_t* block, uint32_t size) {
  // A size of 1 would otherwise wrap the unsigned length below to 0xFFFFFFFF.
  if (size < BLOCK_HEADER_SIZE) return false;
  const uint32_t crc = Crc32Update(0xFFFFFFFFu, block + BLOCK_CHECKED_FROM, size - BLOCK_CHECKED_FROM);
  return static_cast<uint16_t>(crc) == BlockCheck(block);
}

}  // namespace vzn
