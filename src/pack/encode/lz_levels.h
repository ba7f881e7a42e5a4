#pragma once
// What each level of the methods 1 to 4 encoder does: the match finder and
// how hard it searches, the way of parsing, and whether range-coded blocks
// are considered.
#include <cstdint>
#include <memory>

#include "pack/encode/lz_block_writer.h"
#include "pack/encode/match_finder.h"

namespace vzn::lz {

class Parser;
class LzPrices;
class DistanceCoder;
struct SymbolCounts;

struct LevelPlan {
  // Fast: one hashed candidate per position (lazy when lazySteps is not
  // 0), the finder unused.
  enum class Parsing { Fast, Lazy, Optimal };
  Parsing parsing = Parsing::Lazy;
  MatchFinderSettings finder;
  uint32_t lazySteps = 0;      // 0 greedy; for fast and lazy parsing
  uint32_t optimalPasses = 0;  // for optimal parsing
  bool rangeBlocks = true;
  BlockEffort blocks;
};

// Levels below 1 count as 1, above 9 as 9.
LevelPlan PlanForLevel(int level);

// The parser that the plan asks for, over the encoder's prices, statistics
// and distance coder (which must outlive it).
std::unique_ptr<Parser> MakeParser(const LevelPlan& plan, const LzPrices& prices, const SymbolCounts& statistics,
                                   const DistanceCoder& distances);

}  // namespace vzn::lz
