#pragma once
// The parse of one piece of a run: the tokens for its bytes, found with the
// window before the piece in the match finder and priced from statistics
// that start afresh with the piece. What a piece's parse yields therefore
// depends on the run's bytes alone, never on the pieces parsed before it,
// so pieces can be parsed on any thread in any order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pack/encode/lz_compact_tokens.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_levels.h"
#include "pack/encode/lz_parser.h"
#include "pack/encode/lz_prices.h"
#include "pack/encode/lz_search_buffer.h"
#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

// Tokens for the bytes [from, to) of a segment (offsets into it); none for
// range-only output, which codes the bytes as they are.
struct ParsedRegion {
  size_t from;
  size_t to;
  CompactTokens tokens;
};

class PieceParser {
 public:
  // pieceBytes: the most bytes a piece holds after its window.
  PieceParser(const LzSettings& settings, uint32_t dictionarySize, size_t pieceBytes);
  PieceParser(const PieceParser&) = delete;
  PieceParser& operator=(const PieceParser&) = delete;

  // A new piece, after `count` bytes of the run (at most the window),
  // which the caller writes where this points.
  uint8_t* Start(size_t count);
  // Parses the piece's next segment (it ends where an entry or the piece
  // does; no token reaches past it). Reports the bytes of each region as
  // it is parsed.
  std::vector<ParsedRegion> Parse(const uint8_t* bytes, size_t count,
                                  const std::function<void(size_t bytes)>& onRegion);

 private:
  ParsedRegion ParseRegion(size_t from, size_t to);

  const bool rangeOnly_;
  const LevelPlan plan_;
  const DistanceCoder distances_;
  SymbolCounts statistics_;
  LzPrices prices_;
  SearchBuffer search_;
  std::unique_ptr<Parser> parser_;
  MatchHistory history_;  // the reader's, as the parse has coded the piece so far
  std::vector<Token> parsed_;  // the region in hand, until it is compacted
};

}  // namespace vzn::lz
