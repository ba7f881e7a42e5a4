#include "pack/encode/lz_levels.h"

#include <algorithm>

#include "pack/encode/lz_parser.h"

namespace vzn::lz {
namespace {

struct LevelRow {
  LevelPlan::Parsing parsing;
  MatchFinderSettings::Kind kind;
  uint32_t depth;
  uint32_t niceLength;
  uint32_t lazySteps;
  uint32_t optimalPasses;
  bool rangeBlocks;
  uint32_t pieceSymbols;
  bool twoTables;
  bool batched;  // blocks of pieceSymbols, written as they fill
};

constexpr MatchFinderSettings::Kind kRows = MatchFinderSettings::Kind::HashRows;
constexpr MatchFinderSettings::Kind kTrees = MatchFinderSettings::Kind::BinaryTree;
constexpr LevelPlan::Parsing kFast = LevelPlan::Parsing::Fast;
constexpr LevelPlan::Parsing kLazy = LevelPlan::Parsing::Lazy;
constexpr LevelPlan::Parsing kOptimal = LevelPlan::Parsing::Optimal;

// Measured on a mix of executables, libraries, text and pictures: hash
// rows cost about the same at every depth (entering each position in the
// two small tables and a row is most of it), so the two fastest levels
// keep one hashed candidate per position instead and run three times as
// fast for a tenth more size; with one lazy step it costs no more time.
// The fastest also writes fixed blocks with one table, each as it fills.
// The lazy levels take hash rows (a dozen candidates at most), which lose
// about 1% against chains of depth 32 and run twice as fast or more on a
// large window (a chain misses the cache at every step); a second lazy step
// makes logs 5% smaller but costs a quarter more time; the optimal ones
// lose when a match shorter than about 64 bytes is taken without a choice,
// and a second pass, priced by the first one's own symbols, saves half a
// percent for a quarter more time. Deeper trees, longer nice lengths (the
// top level searches half as deep as it once did, for 7% less time and
// 0.01% more size), a third pass, finer block cuts and more two-table
// thresholds each save less than 0.03%. Range-coded blocks
// make noisy pictures a third smaller but decode at a quarter of the speed
// of prefix-coded ones, so only the levels that put size first use them.
constexpr LevelRow kLevels[9] = {
    // parsing, finder, depth, nice length, lazy steps, optimal passes, range blocks,
    // block pieces, two tables tried, batched
    {kFast, kRows, 0, 0, 1, 0, false, 16384, false, true},
    {kFast, kRows, 0, 0, 1, 0, false, 4096, true, false},
    {kLazy, kRows, 4, 16, 0, 0, false, 4096, true, false},
    {kLazy, kRows, 4, 16, 1, 0, false, 4096, true, false},
    {kLazy, kRows, 10, 48, 1, 0, false, 4096, true, false},
    {kLazy, kRows, 12, 128, 1, 0, false, 4096, true, false},
    {kOptimal, kTrees, 24, 48, 0, 1, true, 4096, true, false},
    {kOptimal, kTrees, 48, 64, 0, 1, true, 4096, true, false},
    {kOptimal, kTrees, 48, 80, 0, 2, true, 4096, true, false},
};

}  // namespace

LevelPlan PlanForLevel(int level) {
  const LevelRow& row = kLevels[std::clamp(level, 1, 9) - 1];
  LevelPlan plan;
  plan.parsing = row.parsing;
  plan.finder.kind = row.kind;
  plan.finder.depth = row.depth;
  plan.finder.niceLength = row.niceLength;
  plan.lazySteps = row.lazySteps;
  plan.optimalPasses = row.optimalPasses;
  plan.rangeBlocks = row.rangeBlocks;
  plan.blocks = {row.pieceSymbols, row.twoTables, row.batched ? row.pieceSymbols : 0};
  return plan;
}

std::unique_ptr<Parser> MakeParser(const LevelPlan& plan, const LzPrices& prices, const SymbolCounts& statistics,
                                   const DistanceCoder& distances) {
  switch (plan.parsing) {
    case LevelPlan::Parsing::Fast:
      return MakeFastParser(prices, plan.lazySteps != 0);
    case LevelPlan::Parsing::Lazy:
      break;
    case LevelPlan::Parsing::Optimal:
      return MakeOptimalParser(prices, statistics, distances, plan.optimalPasses, plan.finder.niceLength);
  }
  return MakeLazyParser(prices, distances, plan.lazySteps, plan.finder.niceLength);
}

}  // namespace vzn::lz
