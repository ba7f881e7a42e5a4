#include "pack/encode/pcm8_section_encoder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pack/encode/bit_writer.h"
#include "pack/encode/prefix_code.h"
#include "unpack/byte_predictor.h"
#include "unpack/method5_format.h"

namespace vzn {
namespace {

// Even, so that a full block of two channels can be split into pairs.
constexpr uint32_t kBlockBytes = BYTE_BLOCK_MAX_SYMBOLS - 1;
constexpr uint32_t kByteValues = 256;

// One choice of split and what it costs.
struct BlockTables {
  bool split = false;
  CodeLengths lengthsA, lengthsB;
  PrecodedLengths precode;
  uint64_t bits = 0;
};

struct ByteBlock {
  std::vector<uint8_t> symbols;  // with split, the pairs' A and B symbols in turn
  BlockTables tables;
  BytePredictor predictors[2];  // the predictors once the block is decoded
};

CodeLengths TableLengths(const std::vector<uint32_t>& counts) {
  CodeLengths lengths = LimitedCodeLengths(
      std::vector<uint32_t>(counts.begin(), counts.begin() + kByteValues), BYTE_TABLE_BITS);
  lengths.resize(BYTE_TABLE_SYMBOLS, 0);
  return lengths;
}

// The reader sends the bytes of a block without split to its two channels in
// turn, starting again with the first after every block header; with split
// each pair goes to both. For a block of whole pairs that is the same
// assignment, so the symbols do not depend on the split: they are made once.
void MakeSymbols(ByteBlock* block, const uint8_t* bytes, uint32_t count, uint8_t channels) {
  block->symbols.assign(bytes, bytes + count);
  uint8_t* symbols = block->symbols.data();
  if (channels == 2) {
    block->predictors[0].EncodeBytes(symbols, (count + 1) / 2, 2);
    block->predictors[1].EncodeBytes(symbols + 1, count / 2, 2);
  } else {
    block->predictors[0].EncodeBytes(symbols, count, 1);
  }
}

// The tables of one choice of split; counts hold the symbols' counts at
// even and at odd places. Symbols 256 and 257 carry no byte and stay unused.
BlockTables ChooseTables(bool split, const std::vector<uint32_t> (&counts)[2], uint8_t channels) {
  BlockTables tables;
  tables.split = split;
  std::vector<uint32_t> countsA = counts[0];
  if (!split) {
    for (uint32_t symbol = 0; symbol < kByteValues; ++symbol) countsA[symbol] += counts[1][symbol];
  }
  tables.lengthsA = TableLengths(countsA);
  tables.precode.Add(tables.lengthsA);
  tables.bits = BYTE_BLOCK_COUNT_BITS + (channels == 2 ? 1 : 0) + CodedBits(countsA, tables.lengthsA);
  if (split) {
    tables.lengthsB = TableLengths(counts[1]);
    tables.precode.Add(tables.lengthsB);
    tables.bits += CodedBits(counts[1], tables.lengthsB);
  }
  tables.bits += tables.precode.CostBits();
  return tables;
}

// A split block needs whole pairs; without a setting the cheaper form wins.
ByteBlock BestBlock(const BytePredictor (&predictors)[2], const uint8_t* bytes, uint32_t count,
                    uint8_t channels, const Method5Options& options) {
  ByteBlock block;
  block.predictors[0] = predictors[0];
  block.predictors[1] = predictors[1];
  MakeSymbols(&block, bytes, count, channels);
  std::vector<uint32_t> counts[2] = {std::vector<uint32_t>(BYTE_TABLE_SYMBOLS),
                                     std::vector<uint32_t>(BYTE_TABLE_SYMBOLS)};
  for (uint32_t i = 0; i < count; ++i) ++counts[i & 1][block.symbols[i]];
  const bool canSplit = channels == 2 && count % 2 == 0;
  if (!canSplit || options.split == false) {
    block.tables = ChooseTables(false, counts, channels);
  } else if (options.split == true) {
    block.tables = ChooseTables(true, counts, channels);
  } else {
    BlockTables whole = ChooseTables(false, counts, channels);
    BlockTables pairs = ChooseTables(true, counts, channels);
    block.tables = std::move(pairs.bits < whole.bits ? pairs : whole);
  }
  return block;
}

// The tables go through the prefix code writers' BitWriter; the symbols,
// most of the block, straight to the packer.
void WriteTables(WordPacker& packer, const BlockTables& tables) {
  BitWriter writer;
  tables.precode.WritePrecode(writer);
  tables.precode.WriteTable(writer, 0);
  if (tables.split) tables.precode.WriteTable(writer, 1);
  const uint64_t bitCount = writer.BitCount();
  packer.WriteStream(writer.Finish(), bitCount);
}

void PutSymbol(WordPacker& packer, const PrefixEncoder& code, uint8_t symbol) {
  packer.WriteBits(code.Code(symbol), code.Length(symbol));
}

void WriteBlock(WordPacker& packer, const ByteBlock& block, uint8_t channels) {
  const BlockTables& tables = block.tables;
  const uint32_t symbolCount = uint32_t(tables.split ? block.symbols.size() / 2 : block.symbols.size());
  packer.WriteBits(symbolCount, BYTE_BLOCK_COUNT_BITS);
  if (channels == 2) packer.WriteBits(tables.split ? 1 : 0, 1);
  WriteTables(packer, tables);
  const PrefixEncoder codeA(tables.lengthsA);
  if (!tables.split) {
    for (uint8_t symbol : block.symbols) PutSymbol(packer, codeA, symbol);
    return;
  }
  const PrefixEncoder codeB(tables.lengthsB);
  for (size_t i = 0; i < block.symbols.size(); i += 2) {
    PutSymbol(packer, codeA, block.symbols[i]);
    PutSymbol(packer, codeB, block.symbols[i + 1]);
  }
}

}  // namespace

void WriteByteSection(WordPacker& packer, const uint8_t* samples, uint32_t count, uint8_t channels,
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
    WriteBlock(packer, block, channels);
    predictors[0] = block.predictors[0];
    predictors[1] = block.predictors[1];
    done += size;
  }
}

}  // namespace vzn
