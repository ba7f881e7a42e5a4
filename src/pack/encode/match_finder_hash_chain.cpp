// Hash chains: each position links to the previous one with the same
// 4-byte hash, so a walk meets candidates nearest first and a match is
// reported only when it beats every nearer one.
#include "pack/encode/match_finder_state.h"
#include "pack/encode/match_length.h"

namespace vzn {

void HashChainInsert(MatchFinderState& s) { s.links[s.cyclicPos] = s.SwapHead4(); }

uint32_t HashChainFind(MatchFinderState& s, LzMatch* matches, uint32_t count) {
  uint32_t best = BestLength(s, matches, count);
  const uint32_t limit = s.MatchLimit();
  const uint32_t nice = s.settings.niceLength;
  const uint8_t* current = s.buffer + s.pos;
  uint32_t candidate = s.SwapHead4();
  s.links[s.cyclicPos] = candidate;
  for (uint32_t left = s.settings.depth; left != 0 && best < limit && best < nice; --left) {
    const uint32_t distance = s.DistanceTo(candidate);
    if (distance > s.maxDistance) break;
    const uint8_t* earlier = current - distance;
    // A longer match must also agree at the byte where the best one ends.
    if (earlier[best] == current[best]) {
      const uint32_t length = MatchLength(earlier, current, 0, limit);
      if (length > best) {
        count = AddMatch(matches, count, length, distance);
        best = length;
      }
    }
    candidate = s.links[s.SlotAt(distance)];
  }
  return count;
}

}  // namespace vzn
