#pragma once
// The sample section of method 5 for 8-bit samples: bytes turned into
// symbols by the reader's own byte predictors, in blocks that send
// length-limited prefix codes for them; with two channels a block may send
// pairs from two codes (split) when that costs less.
#include <cstdint>

#include "pack/encode/method5_encoder.h"
#include "pack/encode/word_packer.h"

namespace vzn {

void WriteByteSection(WordPacker& packer, const uint8_t* samples, uint32_t count, uint8_t channels,
                      const Method5Options& options);

}  // namespace vzn
