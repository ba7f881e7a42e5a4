/*
 * Writes the zeros through a volatile pointer, so each store must really happen.
 */
#include "crypto/wipe.h"

namespace vzn {

void WipeBytes(void* bytes, size_t count) {
  volatile unsigned char* out = static_cast<volatile unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) out[i] = 0;
}

}  // namespace vzn
