#pragma once
// How the encoder of methods 1 to 4 turns literals and matches into the
// stream's symbols: the distance history that repeated-distance symbols
// refer to, the codes of lengths and distances, and the rules of which
// (length, distance) pairs a symbol can carry at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unpack/lz_symbols.h"

namespace vzn::lz {

constexpr uint32_t LONGEST_MATCH = LONG_LENGTH_BASE + (1u << LONG_LENGTH_BITS) - 1;  // 16,640
constexpr uint32_t HISTORY_SIZE = 4;

// The distances the reader remembers: every match stores its distance in a
// ring of four, and symbol 256 repeats the last repeated-distance match.
struct MatchHistory {
  uint32_t ring[HISTORY_SIZE] = {};
  uint32_t counter = 0;
  uint32_t lastLength = 0;
  uint32_t lastDistance = 0;

  // 0 the newest, 3 the oldest (symbols 257 to 260).
  uint32_t Recent(uint32_t index) const { return ring[(counter - 1 - index) & 3]; }
  // The newest index that holds the distance; HISTORY_SIZE when none does.
  uint32_t IndexOf(uint32_t distance) const {
    uint32_t index = 0;
    while (index < HISTORY_SIZE && Recent(index) != distance) ++index;
    return index;
  }
  void Push(uint32_t distance) {
    ring[counter & 3] = distance;
    ++counter;
  }
};

// One main symbol with what follows it in the stream, in stream order:
// length symbol, length extra bits, distance slot, distance extra bits.
struct CodedSymbol {
  uint16_t main;
  uint8_t lengthSymbol;  // symbols 257 to 260
  uint8_t distanceSlot;  // symbols 284 to 308
  uint8_t lengthBits;
  uint8_t distanceBits;
  uint16_t lengthExtra;
  uint32_t distanceExtra;
};

inline bool HasLengthSymbol(uint32_t main) {
  return main >= SYMBOL_FIRST_HISTORY && main < SYMBOL_FIRST_SHORT2;
}
inline bool HasDistanceSlot(uint32_t main) {
  return main >= SYMBOL_FIRST_CLASS && main <= SYMBOL_LONG_LENGTH;
}

// How often each symbol of the three alphabets occurs.
struct SymbolCounts {
  std::vector<uint32_t> main = std::vector<uint32_t>(MAIN_SYMBOLS);
  std::vector<uint32_t> length = std::vector<uint32_t>(LENGTH_SYMBOLS);
  std::vector<uint32_t> distance = std::vector<uint32_t>(DISTANCE_SYMBOLS);

  void Add(const CodedSymbol& symbol);
  void Add(const SymbolCounts& other);
  uint64_t Total() const;  // of main symbols
  // Halves every count (rounding up, so that no seen symbol drops out).
  void Halve();
};

SymbolCounts CountSymbols(const CodedSymbol* symbols, size_t count);

// The stream's extra length of repeated-distance matches at this distance.
inline uint32_t RepeatLengthBonus(uint32_t distance) {
  return (distance >= FIRST_LONGER_DISTANCE ? 1 : 0) + (distance >= SECOND_LONGER_DISTANCE ? 1 : 0);
}
// The same for matches with a coded distance (symbols 284 to 307).
inline uint32_t ClassLengthBonus(uint32_t distance) { return distance >= SECOND_LONGER_DISTANCE ? 1 : 0; }

// The length class of a value 0 to 255 (class base + extra bits = value).
uint32_t LengthClassOf(uint32_t value);

// Distance slots of a window, with the inverse lookup.
class DistanceCoder {
 public:
  explicit DistanceCoder(uint32_t dictionarySize);
  uint32_t SlotOf(uint32_t distance) const;
  const DistanceSlots& Slots() const { return slots_; }
  uint32_t LargestDistance() const { return largest_; }

 private:
  DistanceSlots slots_;
  uint32_t k_;
  uint32_t largest_;
};

uint32_t Short2CodeOf(uint32_t distance);  // distance 1 to 256
uint32_t Short3CodeOf(uint32_t distance);  // distance 1 to 16,384

// The shortest match with a coded distance (not repeated) that the stream
// can carry at this distance: 2 up to 256, 3 up to 16,384, 4 up to
// 262,144, 5 beyond.
inline uint32_t ShortestCodedMatch(uint32_t distance) {
  return distance <= 256 ? 2 : distance <= 16384 ? 3 : distance < SECOND_LONGER_DISTANCE ? 4 : 5;
}
inline uint32_t ShortestRepeatMatch(uint32_t distance) { return 2 + RepeatLengthBonus(distance); }

inline CodedSymbol LiteralSymbol(uint8_t byte) {
  CodedSymbol coded = {};
  coded.main = byte;
  return coded;
}

// The symbol for a match of this length and distance, as the reader
// would decode it with this history: symbol 256 when it repeats the last
// repeated-distance match, a history symbol when the distance is in the
// ring, a coded distance otherwise. Updates the history as the reader
// does. False (history unchanged) when no symbol can carry the match.
bool CodeMatch(uint32_t length, uint32_t distance, const DistanceCoder& distances, MatchHistory& history,
               CodedSymbol* symbol);

}  // namespace vzn::lz
