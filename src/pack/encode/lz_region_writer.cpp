#include "pack/encode/lz_region_writer.h"

#include <algorithm>

#include "pack/encode/lz_block_split.h"
#include "pack/encode/lz_block_writer.h"
#include "pack/encode/lz_range_blocks.h"
#include "pack/encode/prefix_code.h"

namespace vzn::lz {
namespace {

// Range coding is tried only where the tokens cost more than this per byte
// (in bits); below it sampled data is rare and LZ77 wins anyway.
constexpr uint64_t kRangeWorthyBitsPerByte = 2;
// A range-coded block in the middle of prefix-coded ones costs a further
// block header besides its own.
constexpr uint64_t kSplitCostBits = 400;

struct Stretch {
  size_t firstToken, endToken;  // tokens [first, end)
  size_t from, to;              // their bytes
  RangeCoding coding;
};

uint32_t TokenBytes(const Token& token) { return token.length == 0 ? 1 : token.length; }

// Codes a token as the reader will read it; a match that no symbol can
// carry (its history symbol was lost to a range-coded block) becomes
// literals.
void CodeToken(const uint8_t* data, size_t p, const Token& token, const DistanceCoder& distances,
               MatchHistory& history, std::vector<CodedSymbol>& symbols) {
  CodedSymbol symbol;
  if (token.length != 0 && CodeMatch(token.length, token.distance, distances, history, &symbol)) {
    symbols.push_back(symbol);
    return;
  }
  for (uint32_t i = 0; i < TokenBytes(token); ++i) symbols.push_back(LiteralSymbol(data[p + i]));
}

uint64_t SymbolBits(const CodedSymbol& symbol, const CodeLengths& main, const CodeLengths& length,
                    const CodeLengths& distance) {
  uint64_t bits = main[symbol.main] + symbol.lengthBits + symbol.distanceBits;
  if (HasLengthSymbol(symbol.main)) bits += length[symbol.lengthSymbol];
  if (HasDistanceSlot(symbol.main)) bits += distance[symbol.distanceSlot];
  return bits;
}

// What each token costs with tables made for the whole region.
std::vector<uint64_t> TokenBits(const RegionContext& context, size_t from, const std::vector<Token>& tokens,
                                MatchHistory history) {
  std::vector<CodedSymbol> symbols;
  std::vector<size_t> firstSymbol;
  size_t p = from;
  for (const Token& token : tokens) {
    firstSymbol.push_back(symbols.size());
    CodeToken(context.data, p, token, context.distances, history, symbols);
    p += TokenBytes(token);
  }
  firstSymbol.push_back(symbols.size());
  const SymbolCounts counts = CountSymbols(symbols.data(), symbols.size());
  const CodeLengths main = LimitedCodeLengths(counts.main, 15);
  const CodeLengths length = LimitedCodeLengths(counts.length, 15);
  const CodeLengths distance = LimitedCodeLengths(counts.distance, 15);
  std::vector<uint64_t> bits(tokens.size());
  for (size_t t = 0; t < tokens.size(); ++t) {
    for (size_t s = firstSymbol[t]; s < firstSymbol[t + 1]; ++s)
      bits[t] += SymbolBits(symbols[s], main, length, distance);
  }
  return bits;
}

size_t NextWindowEnd(const RegionContext& context, size_t p) {
  return p + (context.dictionarySize - (context.runOffset + p) % context.dictionarySize);
}

// Runs of tokens, each within one window and at most a range block long,
// whose bytes range-code for fewer bits than the tokens cost.
std::vector<Stretch> ChooseStretches(const RegionContext& context, size_t from,
                                     const std::vector<Token>& tokens, const MatchHistory& history) {
  std::vector<Stretch> chosen;
  const std::vector<uint64_t> bits = TokenBits(context, from, tokens, history);
  size_t t = 0, p = from;
  while (t < tokens.size()) {
    Stretch stretch{t, t, p, p, {}};
    const size_t windowEnd = NextWindowEnd(context, p);
    uint64_t prefixBits = 0;
    while (t < tokens.size() && p + TokenBytes(tokens[t]) <= windowEnd &&
           p + TokenBytes(tokens[t]) - stretch.from <= MAX_RANGE_BLOCK_BYTES) {
      prefixBits += bits[t];
      p += TokenBytes(tokens[t++]);
    }
    stretch.endToken = t;
    stretch.to = p;
    if (stretch.endToken == stretch.firstToken) {
      p += TokenBytes(tokens[t++]);  // a match across the window's end stays a match
      continue;
    }
    const size_t count = stretch.to - stretch.from;
    if (prefixBits <= kSplitCostBits + count * kRangeWorthyBitsPerByte) continue;
    const RangeChoice choice =
        ChooseRangeCoding(context.data + stretch.from, uint32_t(count), prefixBits - kSplitCostBits);
    if (choice.bits < prefixBits - kSplitCostBits) {
      stretch.coding = choice.coding;
      chosen.push_back(stretch);
    }
  }
  return chosen;
}

void FlushSymbols(BitWriter& writer, const RegionContext& context, std::vector<CodedSymbol>& symbols,
                  LzEntryOutput& output) {
  if (symbols.empty()) return;
  WritePrefixBlocks(writer, symbols, context.headerForm, context.blocks, output);
  symbols.clear();
}

}  // namespace

void WriteRegion(BitWriter& writer, const RegionContext& context, size_t from,
                 const std::vector<Token>& tokens, MatchHistory& history, LzEntryOutput& output) {
  std::vector<Stretch> stretches;
  if (context.rangeBlocks) stretches = ChooseStretches(context, from, tokens, history);
  std::vector<CodedSymbol> symbols;
  // A symbol per token, but for the rare match that no symbol carries.
  symbols.reserve(context.blocks.batchSymbols != 0 ? context.blocks.batchSymbols + LONGEST_MATCH : tokens.size());
  auto next = stretches.begin();
  size_t p = from;
  for (size_t t = 0; t < tokens.size();) {
    if (next != stretches.end() && next->firstToken == t) {
      FlushSymbols(writer, context, symbols, output);
      WriteRangeBlock(writer, context.data + next->from, uint32_t(next->to - next->from), next->coding);
      ++output.rangeBlocks;
      t = next->endToken;
      p = next->to;
      ++next;
      continue;
    }
    CodeToken(context.data, p, tokens[t], context.distances, history, symbols);
    p += TokenBytes(tokens[t++]);
    if (context.blocks.batchSymbols != 0 && symbols.size() >= context.blocks.batchSymbols)
      FlushSymbols(writer, context, symbols, output);
  }
  FlushSymbols(writer, context, symbols, output);
}

void CountTokens(const uint8_t* data, size_t from, const std::vector<Token>& tokens,
                 const DistanceCoder& distances, MatchHistory& history, SymbolCounts& statistics) {
  std::vector<CodedSymbol> symbols;  // one token's, so that a region's symbols are never held at once
  size_t p = from;
  for (const Token& token : tokens) {
    symbols.clear();
    CodeToken(data, p, token, distances, history, symbols);
    for (const CodedSymbol& symbol : symbols) statistics.Add(symbol);
    p += TokenBytes(token);
  }
}

void WriteRangeBlocks(BitWriter& writer, const RegionContext& context, size_t from, size_t to,
                      LzEntryOutput& output) {
  size_t p = from;
  for (uint32_t count : RangePieces(context.runOffset + from, to - from, context.dictionarySize)) {
    const RangeChoice choice = ChooseRangeCoding(context.data + p, count);
    WriteRangeBlock(writer, context.data + p, count, choice.coding);
    ++output.rangeBlocks;
    p += count;
  }
}

}  // namespace vzn::lz
