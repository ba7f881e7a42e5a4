#pragma once
// The block buffering and final padding that the digests share. `compress`
// is called as compress(blocks, count) on whole blocks.
#include <cstdint>
#include <cstring>

// Compression functions stay out of line and unspecialised, so that the update
// and the final step share one copy: the unrolled rounds are large.
#if defined(__clang__)
#define VZN_COMPRESS_FUNCTION __attribute__((noinline))
#else
#define VZN_COMPRESS_FUNCTION __attribute__((noinline, noclone))
#endif

namespace vzn {

// Bytes join the partial block in `buffer` (`used` bytes held); each block that
// fills is compressed, and whole blocks of the input go straight from the
// caller's memory. Returns the number of bytes left in the buffer.
template <uint32_t BlockSize, typename Compress>
uint32_t AbsorbIntoBlocks(uint8_t (&buffer)[BlockSize], uint32_t used, const uint8_t* data,
                          uint32_t length, Compress compress) {
  static_assert((BlockSize & (BlockSize - 1)) == 0, "block sizes are powers of two");
  if (used != 0) {
    const uint32_t room = BlockSize - used;
    if (length < room) {
      std::memcpy(buffer + used, data, length);
      return used + length;
    }
    std::memcpy(buffer + used, data, room);
    compress(buffer, 1);
    data += room;
    length -= room;
  }
  const uint32_t blocks = length / BlockSize;
  if (blocks != 0) compress(data, blocks);
  const uint32_t rest = length % BlockSize;
  std::memcpy(buffer, data + blocks * BlockSize, rest);
  return rest;
}

// Appends the 0x80 marker and zeros up to `lengthOffset`, compressing a first
// block when the marker leaves less than `minimumGap` zero bytes before the
// length field. The caller then writes the length and compresses the last block.
template <uint32_t BlockSize, typename Compress>
void PadLastBlock(uint8_t (&buffer)[BlockSize], uint32_t used, uint32_t lengthOffset,
                  uint32_t minimumGap, Compress compress) {
  buffer[used++] = 0x80;
  if (used + minimumGap > lengthOffset) {
    std::memset(buffer + used, 0, BlockSize - used);
    compress(buffer, 1);
    used = 0;
  }
  std::memset(buffer + used, 0, lengthOffset - used);
}

}  // namespace vzn
