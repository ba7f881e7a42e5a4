#pragma once
#include <cstdint>

namespace vzn {

// Whole cipher blocks that cover count bytes; unlike (count + size - 1) / size
// it cannot wrap for counts near 4 GiB.
inline uint32_t BlocksCovering(uint32_t count, uint32_t blockSize) {
  return count / blockSize + (count % blockSize != 0);
}

}  // namespace vzn
