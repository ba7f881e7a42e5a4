#include "pack/encode/pcm8_section_encoder.h"

#include <algorithm>
#include <vector>

#include "pack/encode/prefix_code.h"
#include "unpack/byte_predictor.h"
#include "unpack/method5_format.h"

namespace vzn {
namespace {

// Even, so that a full block of two channels can be split into pairs.
constexpr uint32_t kBlockBytes = BYTE_BLOCK_MAX_SYMBOLS - 1;
constexpr uint32_t kByteValues = 256;

// One block's symbols under one choice of split, and what it costs.
struct ByteBlock {
  bool split = false;
  std::vector<uint8_t> symbolsA, symbolsB;
  CodeLengths lengthsA, lengthsB;
  PrecodedLengths precode;
  uint64_t bits = 0;
  BytePredictor predictors[2];  // the predictors once the block is decoded
};

// Symbols 256 and 257 of the tables carry no byte and stay unused.
std::vector<uint32_t> CountsOf(const std::vector<uint8_t>& symbols) {
  std::vector<uint32_t> counts(BYTE_TABLE_SYMBOLS);
  for (uint8_t symbol : symbols) ++counts[symbol];
  return counts;
}

CodeLengths TableLengths(const std::vector<uint32_t>& counts) {
  CodeLengths lengths = LimitedCodeLengths(
      std::vector<uint32_t>(counts.begin(), counts.begin() + kByteValues), BYTE_TABLE_BITS);
  lengths.resize(BYTE_TABLE_SYMBOLS, 0);
  return lengths;
}

// The reader sends the bytes of a block without split to its two channels in
// turn, starting again with the first after every block header; with split
// each pair goes to both.
ByteBlock CodeBlock(const BytePredictor (&predictors)[2], const uint8_t* bytes, uint32_t count,
                    uint8_t channels, bool split) {
  ByteBlock block;
  block.split = split;
  block.predictors[0] = predictors[0];
  block.predictors[1] = predictors[1];
  if (split) {
    for (uint32_t i = 0; i < count; i += 2) {
      block.symbolsA.push_back(block.predictors[0].Encode(bytes[i]));
      block.symbolsB.push_back(block.predictors[1].Encode(bytes[i + 1]));
    }
  } else {
    uint32_t channel = 0;
    for (uint32_t i = 0; i < count; ++i) {
      block.symbolsA.push_back(block.predictors[channel].Encode(bytes[i]));
      if (channels == 2) channel ^= 1;
    }
  }
  const std::vector<uint32_t> countsA = CountsOf(block.symbolsA);
  block.lengthsA = TableLengths(countsA);
  block.precode.Add(block.lengthsA);
  block.bits = BYTE_BLOCK_COUNT_BITS + (channels == 2 ? 1 : 0) + CodedBits(countsA, block.lengthsA);
  if (split) {
    const std::vector<uint32_t> countsB = CountsOf(block.symbolsB);
    block.lengthsB = TableLengths(countsB);
    block.precode.Add(block.lengthsB);
    block.bits += CodedBits(countsB, block.lengthsB);
  }
  block.bits += block.precode.CostBits();
  return block;
}

// A split block needs whole pairs; without a setting the cheaper form wins.
ByteBlock BestBlock(const BytePredictor (&predictors)[2], const uint8_t* bytes, uint32_t count,
                    uint8_t channels, const Method5Options& options) {
  const bool canSplit = channels == 2 && count % 2 == 0;
  if (!canSplit || options.split == false) return CodeBlock(predictors, bytes, count, channels, false);
  if (options.split == true) return CodeBlock(predictors, bytes, count, channels, true);
  ByteBlock whole = CodeBlock(predictors, bytes, count, channels, false);
  ByteBlock pairs = CodeBlock(predictors, bytes, count, channels, true);
  return pairs.bits < whole.bits ? pairs : whole;
}

void WriteBlock(BitWriter& writer, const ByteBlock& block, uint8_t channels) {
  writer.WriteBits(uint32_t(block.symbolsA.size()), BYTE_BLOCK_COUNT_BITS);
  if (channels == 2) writer.WriteFlag(block.split);
  block.precode.WritePrecode(writer);
  block.precode.WriteTable(writer, 0);
  if (block.split) block.precode.WriteTable(writer, 1);
  const PrefixEncoder codeA(block.lengthsA);
  if (!block.split) {
    for (uint8_t symbol : block.symbolsA) codeA.Put(writer, symbol);
    return;
  }
  const PrefixEncoder codeB(block.lengthsB);
  for (size_t i = 0; i < block.symbolsA.size(); ++i) {
    codeA.Put(writer, block.symbolsA[i]);
    codeB.Put(writer, block.symbolsB[i]);
  }
}

}  // namespace

void WriteByteSection(BitWriter& writer, const uint8_t* samples, uint32_t count, uint8_t channels,
                      const Method5Options& options) {
  BytePredictor predictors[2];
  const uint32_t mask =
      channels == 2 ? BytePredictor::MASK_TWO_CHANNELS : BytePredictor::MASK_ONE_CHANNEL;
  predictors[0].Reset(mask);
  predictors[1].Reset(mask);
  const uint32_t blockBytes = options.byteBlockLength.value_or(kBlockBytes);
  for (uint32_t done = 0; done < count;) {
    const uint32_t size = std::min(blockBytes, count - done);
    const ByteBlock block = BestBlock(predictors, samples + done, size, channels, options);
    WriteBlock(writer, block, channels);
    predictors[0] = block.predictors[0];
    predictors[1] = block.predictors[1];
    done += size;
  }
}

}  // namespace vzn
