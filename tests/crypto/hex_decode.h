#pragma once
// Known-answer vectors are published as hexadecimal text.
#include <cstdint>
#include <string>
#include <vector>

namespace vzn::testing_bytes {

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace vzn::testing_bytes
