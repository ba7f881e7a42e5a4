#pragma once
// What the kinds of match finder share: the buffer, the position, the
// tables of heads, and the cyclic link array over the window (one link per
// position: two children for trees) or the rows.
//
// Trees hold the positions of one 4-byte hash: with 3 bytes the candidates
// that agree in only those crowd out the long matches. Rows hash 5 bytes:
// they keep a dozen candidates, and on text the ones that agree in only 4
// (a word and a space, a field's name) would take most of them. The
// nearest 2-byte and 3-byte occurrences come from tables of their own (the
// 2-byte one exact, the 3-byte one hashed, so now and then it misses a
// 3-byte match that a collision has displaced).
//
// Hash rows put the newest positions of a row of 5-byte hashes in one cache
// line, each with 8 more bits of its hash as a tag: a chain walk misses the
// cache at every link and at every candidate's bytes, a row lookup misses
// once and reads the bytes only of candidates whose tag agrees.
//
// Positions are stored offset by the cyclic size, so that an empty head (0)
// reads as a distance beyond the window and every candidate needs a single
// test. That is why a buffer plus a window must fit in 32 bits.
#include <cstdint>
#include <cstring>
#include <vector>

#include "pack/encode/match_finder.h"

namespace vzn {

constexpr uint32_t HASH_ROW_ENTRIES = 12;
constexpr uint32_t ROW_HASHED_BYTES = 5;
// Row hashes load a whole word: a position with fewer bytes left enters no row.
constexpr uint32_t ROW_READ_BYTES = 8;

struct alignas(64) HashRow {
  uint32_t positions[HASH_ROW_ENTRIES];  // stored form; the newest at newest, older ones after it
  uint8_t tags[HASH_ROW_ENTRIES];
  uint8_t newest;
};
static_assert(sizeof(HashRow) == 64, "a row is one cache line");

struct MatchFinderState {
  MatchFinderSettings settings;  // normalised: 2 <= minLength <= niceLength <= maxLength
  const uint8_t* buffer = nullptr;
  uint32_t size = 0;
  uint32_t pos = 0;
  uint32_t maxDistance = 0;  // the settings' window, cut to what the buffer can use
  uint32_t cyclicSize = 1;   // maxDistance + 1: a slot is reused only beyond the window
  uint32_t cyclicPos = 0;    // pos modulo cyclicSize
  uint32_t head3Shift = 32;
  uint32_t head4Shift = 32;
  uint32_t rowShift = 32;
  std::vector<uint32_t> head2;  // by the two bytes themselves
  std::vector<uint32_t> head3;  // by a hash of three bytes
  std::vector<uint32_t> head4;  // by a hash of four bytes: tree roots
  std::vector<uint32_t> links;
  std::vector<HashRow> rows;

  uint32_t Available() const { return size - pos; }
  uint32_t MatchLimit() const {
    const uint32_t available = Available();
    return available < settings.maxLength ? available : settings.maxLength;
  }
  uint32_t Stored() const { return pos + cyclicSize; }
  uint32_t DistanceTo(uint32_t stored) const { return pos + cyclicSize - stored; }
  uint32_t SlotAt(uint32_t distance) const {
    return cyclicPos - distance + (distance > cyclicPos ? cyclicSize : 0);
  }

  // Enters the current position as the newest of its 2-byte value (two
  // bytes must be left) and returns the one it displaces.
  uint32_t SwapHead2() {
    const uint32_t key = buffer[pos] | uint32_t{buffer[pos + 1]} << 8;
    return Swap(head2[key]);
  }

  // The same for the 3-byte hash (three bytes must be left)...
  uint32_t SwapHead3() {
    const uint32_t key =
        buffer[pos] | uint32_t{buffer[pos + 1]} << 8 | uint32_t{buffer[pos + 2]} << 16;
    return Swap(head3[(key * 0x9E3779B1u) >> head3Shift]);
  }

  // ... and for the 4-byte hash (four bytes must be left).
  uint32_t SwapHead4() { return Swap(head4[Head4Index(pos)]); }

  uint32_t Head4Index(uint32_t at) const { return Hash4(at) >> head4Shift; }

  // The row of the bytes at a position takes the hash's top bits, their
  // tag the 8 bits below those.
  uint32_t RowIndex(uint32_t at) const { return RowHash(at) >> rowShift; }
  uint8_t RowTag(uint32_t at) const { return static_cast<uint8_t>(RowHash(at) >> (rowShift - 8)); }

  uint32_t RowHash(uint32_t at) const {
    uint64_t key;
    std::memcpy(&key, buffer + at, 8);
    key <<= 64 - 8 * ROW_HASHED_BYTES;
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
  }

  uint32_t Hash4(uint32_t at) const {
    uint32_t key;
    std::memcpy(&key, buffer + at, 4);
    return key * 0x9E3779B1u;
  }

  uint32_t Swap(uint32_t& head) const {
    const uint32_t previous = head;
    head = Stored();
    return previous;
  }
};

// The length a new match must beat.
inline uint32_t BestLength(const MatchFinderState& s, const LzMatch* matches, uint32_t count) {
  return count != 0 ? matches[count - 1].length : s.settings.minLength - 1;
}

// Appends a match; a full list gives its last place to the longer match.
inline uint32_t AddMatch(LzMatch* matches, uint32_t count, uint32_t length, uint32_t distance) {
  if (count == MatchFinder::MAX_MATCHES) --count;
  matches[count] = LzMatch{length, distance};
  return count + 1;
}

// All kinds work at the state's position, which has four bytes left, and
// leave moving on to the caller. The Find functions add the matches longer
// than those already in the list and return the new count.
uint32_t BinaryTreeFind(MatchFinderState& state, LzMatch* matches, uint32_t count);
void BinaryTreeInsert(MatchFinderState& state);
uint32_t HashRowsFind(MatchFinderState& state, LzMatch* matches, uint32_t count);
void HashRowsInsert(MatchFinderState& state);

}  // namespace vzn
