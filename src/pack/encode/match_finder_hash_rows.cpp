// Hash rows: each row holds the newest positions of the hashes that fall
// into it, in a ring from the newest backwards, so a lookup meets the
// candidates nearest first and a match is reported only when it beats every
// nearer one.
#include <cstring>

#include "pack/encode/match_finder_state.h"
#include "pack/encode/match_length.h"

namespace vzn {
namespace {

constexpr uint32_t kAllSlots = (1u << HASH_ROW_ENTRIES) - 1;

// Enters the current position as the newest of its row.
void Enter(MatchFinderState& s, HashRow& row, uint8_t tag) {
  row.newest = static_cast<uint8_t>((row.newest == 0 ? HASH_ROW_ENTRIES : row.newest) - 1);
  row.positions[row.newest] = s.Stored();
  row.tags[row.newest] = tag;
}

// Bit i set where the byte i of word equals byte, for all eight at once:
// adding 0x7F to the low seven bits carries into the top bit of every byte
// that is not 0 after the xor.
uint32_t EqualBytes(uint64_t word, uint8_t byte) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (0x0101010101010101ull * byte);
  const uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
  // The top bits, one per byte, gathered into the low eight bits.
  return uint32_t(((zeros >> 7) * 0x0102040810204080ull) >> 56);
}

// Which slots of the row hold the tag, bit k for the k-th slot from the
// newest backwards: the order in which the candidates are looked at.
uint32_t SlotsWithTag(const HashRow& row, uint8_t tag) {
  static_assert(HASH_ROW_ENTRIES == 12, "the tags are read as 8 and 4 bytes");
  uint64_t low;
  uint32_t high;
  std::memcpy(&low, row.tags, 8);
  std::memcpy(&high, row.tags + 8, 4);
  const uint32_t bySlot = EqualBytes(low, tag) | (EqualBytes(high, tag) & 0xF) << 8;
  const uint32_t newest = row.newest;
  return ((bySlot >> newest) | (bySlot << (HASH_ROW_ENTRIES - newest))) & kAllSlots;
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
  for (uint32_t slots = SlotsWithTag(row, tag); slots != 0 && left != 0 && best < limit && best < nice;
       slots &= slots - 1) {
    const uint32_t slot = (row.newest + uint32_t(__builtin_ctz(slots))) % HASH_ROW_ENTRIES;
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
