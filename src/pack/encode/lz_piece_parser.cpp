/*
 * Turns a piece's segments into tokens, region by region. Start clears what the last piece left
 * and must come before the piece's Parse calls. Each segment is then appended to the search buffer
 * and parsed in order, the match history and statistics of one region feeding the next.
 */
#include "pack/encode/lz_piece_parser.h"

#include <algorithm>
#include <cstring>

#include "pack/encode/lz_region_writer.h"

namespace vzn::lz {
namespace {

// The prices follow the statistics of each region of this many bytes.
constexpr size_t kRegionBytes = size_t{1} << 20;

}  // namespace

PieceParser::PieceParser(const LzSettings& settings, uint32_t dictionarySize, size_t pieceBytes)
    : rangeOnly_(settings.blocks == LzSettings::Blocks::RangeOnly),
      plan_(PlanForLevel(settings.level)),
      distances_(dictionarySize),
      prices_(distances_),
      search_(plan_.finder, dictionarySize, pieceBytes) {
  parser_ = MakeParser(plan_, prices_, statistics_, distances_);
}

uint8_t* PieceParser::Start(size_t count) {
  search_.StartRun();
  parser_->StartRun();
  // Empty counts renew the prices too, since ParseRegion guesses them while the total is 0.
  statistics_ = SymbolCounts();
  history_ = MatchHistory();
  return count != 0 ? search_.Append(count) : nullptr;
}

std::vector<ParsedRegion> PieceParser::Parse(const uint8_t* bytes, size_t count,
                                             const std::function<void(size_t bytes)>& onRegion) {
  // Taken before the append, which moves the end; it turns buffer positions into segment offsets
  // below.
  const size_t base = search_.End();
  if (count != 0) std::memcpy(search_.Append(count), bytes, count);
  std::vector<ParsedRegion> regions;
  for (size_t p = base; p < search_.End();) {
    ParsedRegion region = ParseRegion(p, std::min(search_.End(), p + kRegionBytes));
    // The parser may stop past the region's nominal end, so the next region starts where the
    // tokens ended.
    p = region.to;
    region.from -= base;
    region.to -= base;
    onRegion(region.to - region.from);
    regions.push_back(std::move(region));
  }
  return regions;
}

ParsedRegion PieceParser::ParseRegion(size_t from, size_t to) {
  ParsedRegion region{from, to, {}};
  if (rangeOnly_) return region;
  if (statistics_.Total() == 0) prices_.Guess(search_.Data() + from, to - from);
  parsed_.clear();
  region.to = parser_->Parse(search_, from, to, search_.End(), history_, parsed_);
  CountTokens(search_.Data(), from, parsed_, distances_, history_, statistics_);
  region.tokens.Add(parsed_);
  region.tokens.Trim();
  AgeStatistics(statistics_);
  prices_.Update(statistics_);
  return region;
}

}  // namespace vzn::lz
