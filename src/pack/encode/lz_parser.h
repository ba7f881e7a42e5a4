#pragma once
// Parsing: the choice of literals and matches for a stretch of the search
// buffer. Greedy and lazy parsing for the fast levels (the fastest with a
// small hash table of its own), a price-driven optimal parse for the
// thorough ones; all of them follow the reader's distance history, so that
// repeated distances are chosen where they pay.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/encode/lz_prices.h"
#include "pack/encode/lz_search_buffer.h"
#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

// A literal (length 0, the byte at its position) or a match.
struct Token {
  uint32_t length;
  uint32_t distance;
};

class Parser {
 public:
  virtual ~Parser() = default;
  // Tokens for the bytes from `from` on, until `to` at least, none reaching
  // past `limit`. `history` is the reader's before them; tokens that it
  // cannot code are never chosen. Returns the position after the tokens.
  virtual size_t Parse(SearchBuffer& search, size_t from, size_t to, size_t limit,
                       const MatchHistory& history, std::vector<Token>& tokens) = 0;
  // Forgets what the parser learnt of earlier runs, so that a run's tokens
  // depend on its own bytes alone, whichever parser took it before.
  virtual void StartRun() {}
};

// One hashed candidate per position, with no match finder; greedy, or
// lazy by one step.
std::unique_ptr<Parser> MakeFastParser(const LzPrices& prices, bool lazy);
// Greedy when lazySteps is 0; otherwise a match shorter than niceLength
// waits for a better one that starts up to lazySteps bytes later.
std::unique_ptr<Parser> MakeLazyParser(const LzPrices& prices, const DistanceCoder& distances,
                                       uint32_t lazySteps, uint32_t niceLength);
// The cheapest path by the prices, over windows of positions; with two
// passes the second is priced by the symbols the first one chose.
std::unique_ptr<Parser> MakeOptimalParser(const LzPrices& prices, const SymbolCounts& statistics,
                                          const DistanceCoder& distances, uint32_t passes,
                                          uint32_t niceLength);

}  // namespace vzn::lz
