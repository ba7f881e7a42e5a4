// Binary trees: the positions of one 4-byte hash form a search tree ordered
// by the bytes that follow them, newest at the root. Entering a position
// walks from the root towards its own bytes and re-hangs the nodes passed
// on its two sides, so the walk meets, for every length, the nearest
// position that matches that far. Nodes are compared no further than the
// nice length: one that agrees that far is replaced by the newer position.
#include <algorithm>

#include "pack/encode/match_finder_state.h"
#include "pack/encode/match_length.h"

namespace vzn {
namespace {

// Makes the current position the root of its tree, reporting the matches
// longer than best that the walk meets (none when best is limit).
uint32_t EnterIntoTree(MatchFinderState& s, uint32_t limit, uint32_t best, LzMatch* matches,
                       uint32_t count) {
  const uint8_t* current = s.buffer + s.pos;
  uint32_t candidate = s.SwapHead4();
  // Where the next node below resp. above the current bytes is to hang, and
  // how far every node on that side is known to agree with them.
  uint32_t* below = &s.links[2 * size_t{s.cyclicPos}];
  uint32_t* above = below + 1;
  uint32_t belowLength = 0;
  uint32_t aboveLength = 0;
  for (uint32_t left = s.settings.depth; left != 0; --left) {
    const uint32_t distance = s.DistanceTo(candidate);
    if (distance > s.maxDistance) break;
    uint32_t* children = &s.links[2 * size_t{s.SlotAt(distance)}];
    const uint8_t* earlier = current - distance;
    const uint32_t length =
        MatchLength(earlier, current, std::min(belowLength, aboveLength), limit);
    if (length > best) {
      count = AddMatch(matches, count, length, distance);
      best = length;
    }
    if (length == limit) {
      *below = children[0];
      *above = children[1];
      return count;
    }
    if (earlier[length] < current[length]) {
      *below = candidate;
      below = &children[1];
      candidate = *below;
      belowLength = length;
    } else {
      *above = candidate;
      above = &children[0];
      candidate = *above;
      aboveLength = length;
    }
  }
  *below = 0;
  *above = 0;
  return count;
}

uint32_t TreeLimit(const MatchFinderState& s) {
  return std::min(s.MatchLimit(), s.settings.niceLength);
}

}  // namespace

void BinaryTreeInsert(MatchFinderState& s) {
  const uint32_t limit = TreeLimit(s);
  EnterIntoTree(s, limit, limit, nullptr, 0);
}

uint32_t BinaryTreeFind(MatchFinderState& s, LzMatch* matches, uint32_t count) {
  const uint32_t limit = TreeLimit(s);
  count = EnterIntoTree(s, limit, BestLength(s, matches, count), matches, count);
  // The tree stops comparing at the nice length; the match that got there
  // is measured to its true end.
  if (count != 0 && matches[count - 1].length == limit && limit < s.MatchLimit()) {
    LzMatch& last = matches[count - 1];
    const uint8_t* current = s.buffer + s.pos;
    last.length = MatchLength(current - last.distance, current, limit, s.MatchLimit());
  }
  return count;
}

}  // namespace vzn
