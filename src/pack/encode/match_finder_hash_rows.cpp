// Hash rows: each row holds the newest positions of the hashes that fall
// into it, in a ring from the newest backwards, so a lookup meets the
// candidates nearest first and a match is reported only when it beats every
// nearer one.
#include "pack/encode/match_finder_state.h"
#include "pack/encode/match_length.h"

namespace vzn {
namespace {

uint32_t Older(uint32_t slot) { return slot + 1 == HASH_ROW_ENTRIES ? 0 : slot + 1; }

// Enters the current position as the newest of its row.
void Enter(MatchFinderState& s, HashRow& row, uint8_t tag) {
  row.newest = static_cast<uint8_t>((row.newest == 0 ? HASH_ROW_ENTRIES : row.newest) - 1);
  row.positions[row.newest] = s.Stored();
  row.tags[row.newest] = tag;
}

}  // namespace

void HashRowsInsert(MatchFinderState& s) { Enter(s, s.rows[s.RowIndex(s.pos)], s.RowTag(s.pos)); }

uint32_t HashRowsFind(MatchFinderState& s, LzMatch* matches, uint32_t count) {
  uint32_t best = BestLength(s, matches, count);
  const uint32_t limit = s.MatchLimit();
  const uint32_t nice = s.settings.niceLength;
  const uint8_t* current = s.buffer + s.pos;
  HashRow& row = s.rows[s.RowIndex(s.pos)];
  const uint8_t tag = s.RowTag(s.pos);
  uint32_t left = s.settings.depth;
  uint32_t slot = row.newest;
  for (uint32_t seen = 0; seen != HASH_ROW_ENTRIES && left != 0 && best < limit && best < nice;
       ++seen, slot = Older(slot)) {
    if (row.tags[slot] != tag) continue;
    const uint32_t distance = s.DistanceTo(row.positions[slot]);
    if (distance > s.maxDistance) break;  // the older ones are farther still
    --left;
    const uint8_t* earlier = current - distance;
    // A longer match must also agree at the byte where the best one ends.
    if (earlier[best] == current[best]) {
      const uint32_t length = MatchLength(earlier, current, 0, limit);
      if (length > best) {
        count = AddMatch(matches, count, length, distance);
        best = length;
      }
    }
  }
  Enter(s, row, tag);
  return count;
}

}  // namespace vzn
