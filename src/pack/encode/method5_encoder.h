#pragma once
// The encoder of method 5: the samples of a PCM layout coded, the bytes
// around them stored as they are.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pack/encode/wav_format.h"

namespace vzn {

// Without settings every block takes what is cheapest; the settings force a
// choice, so that tests reach every path of the reader.
struct Method5Options {
  // 8-bit, two channels: split blocks (pairs from two tables) or never.
  // Only a block of an even number of bytes can be split.
  std::optional<bool> split;
  // 8-bit: sample bytes per block, 1 to 16,383.
  std::optional<uint32_t> byteBlockLength;
  // 16-bit: the residual predictor of every block, 0 to 4.
  std::optional<uint32_t> residualKind;
  // 16-bit, two channels: the stereo mode of every block, 0 to 3.
  std::optional<uint32_t> stereoMode;
  // 16-bit: samples (of each channel) per block, 1 to 384.
  std::optional<uint32_t> blockLength;
};

struct Method5Output {
  std::vector<uint8_t> packed;
  // The entry's CRC: the register (seeded 0xFFFFFFFF, not inverted) over the
  // parameter record, then the entry's bytes.
  uint32_t crc;
};

// Codes the size bytes of data, laid out as layout says (its three parts add
// up to size, each below 2 GiB). Throws std::invalid_argument for a layout or
// setting out of range.
Method5Output EncodeMethod5(const uint8_t* data, size_t size, const PcmLayout& layout,
                            const Method5Options& options);

}  // namespace vzn
