#pragma once
// Byte helpers for the digest and checksum tests.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vzn::testing_bytes {

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

inline std::string Hex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// A digest of data fed to its update function in random pieces of fewer than
// maxPiece bytes (empty pieces included), as lowercase hexadecimal.
template <typename Context, size_t DigestSize, void (*Init)(Context&),
          void (*Update)(Context&, const void*, uint32_t), void (*Final)(uint8_t*, Context&)>
std::string HexInPieces(const std::vector<uint8_t>& data, std::mt19937& generator, size_t maxPiece) {
  Context context;
  Init(context);
  for (size_t position = 0; position < data.size();) {
    const size_t piece = std::min<size_t>(data.size() - position, generator() % maxPiece);
    Update(context, data.data() + position, static_cast<uint32_t>(piece));
    position += piece;
  }
  uint8_t digest[DigestSize];
  Final(digest, context);
  return Hex(digest, sizeof digest);
}

}  // namespace vzn::testing_bytes
