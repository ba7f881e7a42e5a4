#pragma once
// Where a run of coded symbols is cut into prefix-coded blocks: a cut pays
// when the two parts' own tables save more than the second header costs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

// The bits of a block coded with tables made for these counts, its tables
// sent in delta coding (extra bits left out: no cut changes them).
uint64_t EstimatedBlockBits(const SymbolCounts& counts);

// The sizes of the blocks, in order, each at most maxBlockSymbols; cuts
// fall between pieces of pieceSymbols.
std::vector<uint32_t> SplitIntoBlocks(const CodedSymbol* symbols, size_t count, uint32_t pieceSymbols,
                                      uint32_t maxBlockSymbols);

}  // namespace vzn::lz
