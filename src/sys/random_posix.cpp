// getentropy: the bytes come straight from the kernel and need no open file.
#include <unistd.h>

#include "sys/randomness.h"

namespace vzn {

bool SystemRandomBytes(void* out, size_t count) {
  constexpr size_t kMaxPiece = 256;  // the most one getentropy call gives
  auto* bytes = static_cast<unsigned char*>(out);
  while (count > 0) {
    const size_t piece = count < kMaxPiece ? count : kMaxPiece;
    if (getentropy(bytes, piece) != 0) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace vzn
