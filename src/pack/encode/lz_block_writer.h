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

// Header forms, in the order of LzEntryOutput::headerForms.
enum class HeaderForm { TwoTables = 0, Precoded = 1, DeltaLengths = 2 };

// Writes the symbols as prefix-coded blocks and counts what it wrote in
// output (symbols, header forms).
void WritePrefixBlocks(BitWriter& writer, const std::vector<CodedSymbol>& symbols,
                       LzSettings::HeaderForm forced, LzEntryOutput& output);

}  // namespace vzn::lz
