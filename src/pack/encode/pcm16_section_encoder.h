#pragma once
// The sample section of method 5 for 16-bit samples: blocks of up to 384
// samples per channel; for two channels the stereo mode whose channels
// promise the fewest bits, then each channel's residuals Rice-coded under
// the predictor kind and parameter that cost the fewest, among the kinds
// with the smallest residuals.
#include <cstdint>
#include <vector>

#include "pack/encode/method5_encoder.h"
#include "pack/encode/word_packer.h"

namespace vzn {

// The lengths of the blocks that carry sampleBytes, as the reader's loop
// takes them: it reads blocks while 4 bytes are left, so the bytes after
// the last block (a byte, a single sample, half a frame) must travel raw.
// Blocks are as long as blockLength allows: shorter ones, cut where the
// sound changes, save under 0.2% for their headers and three times the work.
std::vector<uint32_t> PlanSampleBlocks(uint32_t sampleBytes, uint8_t channels, uint32_t blockLength);

// Writes the planned blocks over samples: little-endian, interleaved.
void WriteSampleSection(WordPacker& packer, const uint8_t* samples, const std::vector<uint32_t>& plan,
                        uint8_t channels, const Method5Options& options);

}  // namespace vzn
