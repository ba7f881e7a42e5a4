#pragma once
// Fixed byte-order loads and stores for the digests and ciphers: the formats
// fix the order, the host may not match it, and the addresses may be unaligned.
#include <cstdint>
#include <cstring>

namespace vzn {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostIsLittleEndian = false;
#else
constexpr bool kHostIsLittleEndian = true;
#endif

inline uint32_t HostToLe32(uint32_t value) { return kHostIsLittleEndian ? value : __builtin_bswap32(value); }
inline uint32_t HostToBe32(uint32_t value) { return kHostIsLittleEndian ? __builtin_bswap32(value) : value; }
inline uint64_t HostToBe64(uint64_t value) { return kHostIsLittleEndian ? __builtin_bswap64(value) : value; }

inline uint32_t LoadLe32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return HostToLe32(value);
}

inline uint32_t LoadBe32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return HostToBe32(value);
}

inline uint64_t LoadBe64(const uint8_t* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return HostToBe64(value);
}

inline void StoreLe32(uint8_t* bytes, uint32_t value) {
  value = HostToLe32(value);
  std::memcpy(bytes, &value, sizeof value);
}

inline void StoreBe32(uint8_t* bytes, uint32_t value) {
  value = HostToBe32(value);
  std::memcpy(bytes, &value, sizeof value);
}

inline void StoreBe64(uint8_t* bytes, uint64_t value) {
  value = HostToBe64(value);
  std::memcpy(bytes, &value, sizeof value);
}

}  // namespace vzn
