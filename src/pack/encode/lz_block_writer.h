#pragma once
// Prefix-coded blocks: a run of coded symbols cut into blocks where new
// tables pay for themselves, each block with the cheapest of the three
// header forms (two main tables chosen by the previous symbol, one table
// with a pre-code, one table in delta coding) unless one is forced.
#include <cstdint>
#include <vector>

#include "pack/encode/bit_writer.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

constexpr uint32_t MAX_BLOCK_SYMBOLS = (1u << 15) - 1;

// How hard the writer looks for cuts and header forms: the fast levels
// spend less time on tables than on matches.
struct BlockEffort {
  uint32_t pieceSymbols = 4096;  // cuts fall between pieces of this many symbols
  bool twoTables = true;         // the two-table form is tried (unless forced anyway)
  // When not 0, a region's symbols are written in batches of this many (a
  // batch ends a block), so that they stay in the cache from coding to
  // writing; else all at once, so that cuts can fall anywhere.
  uint32_t batchSymbols = 0;
};

// Header forms, in the order of LzEntryOutput::headerForms.
enum class HeaderForm { TwoTables = 0, Precoded = 1, DeltaLengths = 2 };

// Writes the symbols as prefix-coded blocks and counts what it wrote in
// output (symbols, header forms).
void WritePrefixBlocks(BitWriter& writer, const std::vector<CodedSymbol>& symbols,
                       LzSettings::HeaderForm forced, const BlockEffort& effort, LzEntryOutput& output);

}  // namespace vzn::lz
