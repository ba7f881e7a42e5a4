/*
 * Cuts a run of symbols greedily from left to right: a block starts as one piece and takes in the
 * next while one set of tables for both is estimated to cost no more than two. An estimate builds
 * codes from the symbol counts and adds the coded bits to those of sending the code lengths. A
 * closed block is not reopened.
 */
#include "pack/encode/lz_block_split.h"

#include <algorithm>

#include "pack/encode/prefix_code.h"

namespace vzn::lz {
namespace {

uint64_t TableBits(const std::vector<uint32_t>& counts) {
  const CodeLengths lengths = LimitedCodeLengths(counts, 15);
  return CodedBits(counts, lengths) + DeltaLengthsCost(lengths);
}

}  // namespace

uint64_t EstimatedBlockBits(const SymbolCounts& counts) {
  return TableBits(counts.main) + TableBits(counts.length) + TableBits(counts.distance);
}

// Candidate blocks are whole pieces, merged while the merged block costs
// less than the two apart.
std::vector<uint32_t> SplitIntoBlocks(const CodedSymbol* symbols, size_t count, uint32_t pieceSymbols,
                                      uint32_t maxBlockSymbols) {
  std::vector<uint32_t> sizes;
  // Neither may be 0, or start would stop advancing.
  const uint32_t piece = std::min(pieceSymbols, maxBlockSymbols);
  size_t start = 0;
  while (start < count) {
    uint32_t size = uint32_t(std::min<size_t>(piece, count - start));
    // Counted only once a merge is possible at all.
    SymbolCounts block;
    uint64_t blockBits = 0;
    bool counted = false;
    while (start + size < count) {
      const uint32_t next = uint32_t(std::min<size_t>(piece, count - start - size));
      // With pieces of 4096 and a limit of 32767, seven pieces make 28672 and a full eighth would
      // make 32768, so the block ends.
      if (size + next > maxBlockSymbols) break;
      if (!counted) {
        block = CountSymbols(symbols + start, size);
        blockBits = EstimatedBlockBits(block);
        counted = true;
      }
      SymbolCounts added = CountSymbols(symbols + start + size, next);
      const uint64_t addedBits = EstimatedBlockBits(added);
      added.Add(block);
      const uint64_t mergedBits = EstimatedBlockBits(added);
      if (mergedBits > blockBits + addedBits) break;
      block = std::move(added);
      blockBits = mergedBits;
      size += next;
    }
    sizes.push_back(size);
    start += size;
  }
  return sizes;
}

}  // namespace vzn::lz
