#include <windows.h>
// RtlGenRandom (SystemFunction036 of advapi32) also exists on the oldest
// systems the installer supports, unlike BCryptGenRandom.
#include <ntsecapi.h>

#include "sys/randomness.h"

namespace vzn {

bool SystemRandomBytes(void* out, size_t count) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (count > 0) {
    const ULONG piece = count > 0x10000000 ? 0x10000000 : static_cast<ULONG>(count);
    if (!RtlGenRandom(bytes, piece)) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace vzn
