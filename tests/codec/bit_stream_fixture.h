#pragma once
// A BitReader over bytes held in memory (through a temporary archive file),
// and a way to write a stream out of its bits for hand-made cases.
#include <cstdint>
#include <string>
#include <vector>

#include "unpack/bit_reader.h"
#include "unpack/unpack_harness.h"

namespace vzn::testing {

class BitStreamFixture {
 public:
  // The reader starts at the first bit of bytes; beyond their end it sees zeros.
  explicit BitStreamFixture(const std::vector<uint8_t>& bytes) {
    if (!harness_.Ready()) return;
    harness_.OpenArchive(bytes);
    harness_.unpacker.Stream().packedLeft = int64_t(bytes.size());
    harness_.StartBits();
  }

  bool Ready() const { return harness_.Ready(); }
  // Only when Ready.
  BitReader& Reader() { return harness_.unpacker.Bits(); }

 private:
  UnpackHarness harness_;
};

// The stream whose bits, in reading order, are the '0' and '1' of text; other
// characters are ignored, so that the text can be grouped ("10 1100 0").
inline std::vector<uint8_t> StreamOfBits(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t position = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    // Bit p is bit 31 - p % 32 of the little-endian word p / 32.
    const uint32_t word = position / 32, bit = 31 - position % 32;
    if (bytes.size() <= word * 4) bytes.resize(word * 4 + 4, 0);
    if (c == '1') bytes[word * 4 + bit / 8] |= uint8_t(1u << (bit % 8));
    ++position;
  }
  return bytes;
}

}  // namespace vzn::testing
