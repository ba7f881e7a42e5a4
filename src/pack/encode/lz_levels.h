#pragma once
// What each level of the methods 1 to 4 encoder does: the match finder and
// how hard it searches, the way of parsing, and whether range-coded blocks
// are considered.
#include <cstdint>

#include "pack/encode/match_finder.h"

namespace vzn::lz {

struct LevelPlan {
  MatchFinderSettings finder;
  uint32_t lazySteps = 0;      // 0 greedy; for lazy parsing
  uint32_t optimalPasses = 0;  // 0: greedy or lazy; else optimal parsing
  bool rangeBlocks = true;
};

// Levels below 1 count as 1, above 9 as 9.
LevelPlan PlanForLevel(int level);

}  // namespace vzn::lz
