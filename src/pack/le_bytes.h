/*
 * Stores and reads integers of a chosen byte count, lowest byte first.
 */
#pragma once
// Little-endian numbers appended to or patched into the byte strings that the
// writer builds.
#include <cstdint>
#include <string>

namespace vzn {

// The bytes must already exist in out. Higher bytes of value are dropped: 0x10203 in two bytes is
// stored as 03 02.
inline void PutLe(std::string* out, size_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) (*out)[offset + i] = static_cast<char>(value >> (8 * i));
}

inline void AppendLe(std::string* out, uint64_t value, int bytes) {
  out->append(static_cast<size_t>(bytes), '\0');
  PutLe(out, out->size() - bytes, value, bytes);
}

inline void AppendLe16(std::string* out, uint16_t value) { AppendLe(out, value, 2); }
inline void AppendLe32(std::string* out, uint32_t value) { AppendLe(out, value, 4); }
inline void AppendLe64(std::string* out, uint64_t value) { AppendLe(out, value, 8); }

inline uint64_t GetLe(const std::string& in, size_t offset, int bytes) {
  uint64_t value = 0;
  // Without the cast, a signed char above 0x7F would spread ones over the higher bytes.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(in[offset + i]);
  return value;
}

}  // namespace vzn
