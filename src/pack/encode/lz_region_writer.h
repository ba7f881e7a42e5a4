#pragma once
// The stream for a parsed stretch of the search buffer: range-coded blocks
// where they beat the tokens' prefix-coded cost, the other tokens coded as
// symbols with the reader's distance history and written in prefix-coded
// blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/bit_writer.h"
#include "pack/encode/lz_block_writer.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_parser.h"
#include "pack/encode/lz_prices.h"
#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

struct RegionContext {
  const uint8_t* data;  // the search buffer
  uint64_t runOffset;   // run position of data[0]
  uint32_t dictionarySize;
  const DistanceCoder& distances;
  LzSettings::HeaderForm headerForm;
  bool rangeBlocks;  // may replace tokens by range-coded blocks
  BlockEffort blocks;
};

// Writes the tokens that cover the bytes from `from` on. Updates the
// history as the reader will and counts the symbols into output.
void WriteRegion(BitWriter& writer, const RegionContext& context, size_t from,
                 const std::vector<Token>& tokens, MatchHistory& history, LzEntryOutput& output);

// Counts the symbols that the tokens from `from` on code to with this
// history, and updates it: the statistics that a parse prices its next
// region by.
void CountTokens(const uint8_t* data, size_t from, const std::vector<Token>& tokens,
                 const DistanceCoder& distances, MatchHistory& history, SymbolCounts& statistics);

// Writes the bytes from `from` to `to` as range-coded blocks only.
void WriteRangeBlocks(BitWriter& writer, const RegionContext& context, size_t from, size_t to,
                      LzEntryOutput& output);

}  // namespace vzn::lz
