/*
 * Maps lengths and distances to symbol numbers plus extra bits, and tallies the results. CodeMatch
 * tries the cheapest description first: a plain repeat, then a ring index through CodeRepeated,
 * then a coded distance through CodeWithDistance. The caller's MatchHistory is the state that
 * carries over between matches, so matches must be coded in stream order. Distance tables work on
 * distance - 1, so their bases start from zero.
 */
#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {
namespace {

// Value must not be 0, for which __builtin_clz is undefined; callers handle small values first. 10
// gives 3.
uint32_t HighestBit(uint32_t value) { return 31 - uint32_t(__builtin_clz(value)); }

struct LengthClassTable {
  uint8_t classOf[256];
  LengthClassTable() {
    for (uint32_t c = 0; c < LENGTH_CLASSES; ++c) {
      for (uint32_t extra = 0; extra < (1u << LENGTH_EXTRA_BITS[c]); ++extra) {
        classOf[LENGTH_BASE[c] + extra] = uint8_t(c);
      }
    }
  }
};

// May be filled during static initialisation, so initialisers in other source files must not rely
// on LengthClassOf.
const LengthClassTable kLengthClasses;

// The length part of a match: a class (value 0 to 255 above its smallest
// length) or the long escape.
void CodeLength(uint32_t value, uint32_t length, uint8_t* symbol, CodedSymbol* coded) {
  if (value <= 255) {
    const uint32_t c = LengthClassOf(value);
    *symbol = uint8_t(c);
    coded->lengthBits = LENGTH_EXTRA_BITS[c];
    coded->lengthExtra = uint16_t(value - LENGTH_BASE[c]);
  } else {
    *symbol = uint8_t(LENGTH_SYMBOL_LONG);
    coded->lengthBits = LONG_LENGTH_BITS;
    coded->lengthExtra = uint16_t(length - LONG_LENGTH_BASE);
  }
}

bool CodeRepeated(uint32_t index, uint32_t length, uint32_t distance, MatchHistory& history,
                  CodedSymbol* coded) {
  const uint32_t shortest = ShortestRepeatMatch(distance);
  // Also keeps the unsigned subtraction below from wrapping. It comes before any history change,
  // so a refusal leaves the history untouched.
  if (length < shortest) return false;
  coded->main = uint16_t(SYMBOL_FIRST_HISTORY + index);
  CodeLength(length - shortest, length, &coded->lengthSymbol, coded);
  history.lastLength = length;
  history.lastDistance = distance;
  return true;
}

bool CodeWithDistance(uint32_t length, uint32_t distance, const DistanceCoder& distances,
                      CodedSymbol* coded) {
  if (distance == 0 || distance > distances.LargestDistance() || length > LONGEST_MATCH) return false;
  const uint32_t value = distance - 1;
  if (length == 2 || length == 3) {
    // Keeps the distance inside the range of the short code functions: length 2 at distance 300 is
    // refused, while length 3 there gets code 9.
    if (length < ShortestCodedMatch(distance)) return false;
    const uint32_t code = length == 2 ? Short2CodeOf(distance) : Short3CodeOf(distance);
    coded->main = uint16_t((length == 2 ? SYMBOL_FIRST_SHORT2 : SYMBOL_FIRST_SHORT3) + code);
    coded->distanceBits = length == 2 ? SHORT2_EXTRA_BITS[code] : SHORT3_EXTRA_BITS[code];
    coded->distanceExtra = value - (length == 2 ? SHORT2_BASE[code] : SHORT3_BASE[code]);
    return true;
  }
  const uint32_t bonus = ClassLengthBonus(distance);
  if (length < 4 + bonus) return false;
  // With a bonus of 1, length 260 gives 255 and still fits a class; without it the value is 256
  // and takes the long form.
  const uint32_t classValue = length - 4 - bonus;
  if (classValue <= 255) {
    const uint32_t c = LengthClassOf(classValue);
    coded->main = uint16_t(SYMBOL_FIRST_CLASS + c);
    coded->lengthBits = LENGTH_EXTRA_BITS[c];
    coded->lengthExtra = uint16_t(classValue - LENGTH_BASE[c]);
  } else {
    coded->main = uint16_t(SYMBOL_LONG_LENGTH);
    coded->lengthBits = LONG_LENGTH_BITS;
    coded->lengthExtra = uint16_t(length - LONG_LENGTH_BASE);
  }
  const uint32_t slot = distances.SlotOf(distance);
  coded->distanceSlot = uint8_t(slot);
  coded->distanceBits = distances.Slots().extraBits[slot];
  coded->distanceExtra = value - distances.Slots().base[slot];
  return true;
}

}  // namespace

uint32_t LengthClassOf(uint32_t value) { return kLengthClasses.classOf[value]; }

void SymbolCounts::Add(const CodedSymbol& symbol) {
  ++main[symbol.main];
  // Other symbols leave this field at 0, so counting it for them would inflate entry 0.
  if (HasLengthSymbol(symbol.main)) ++length[symbol.lengthSymbol];
  if (HasDistanceSlot(symbol.main)) ++distance[symbol.distanceSlot];
}

void SymbolCounts::Add(const SymbolCounts& other) {
  for (size_t i = 0; i < main.size(); ++i) main[i] += other.main[i];
  for (size_t i = 0; i < length.size(); ++i) length[i] += other.length[i];
  for (size_t i = 0; i < distance.size(); ++i) distance[i] += other.distance[i];
}

uint64_t SymbolCounts::Total() const {
  uint64_t total = 0;
  for (uint32_t count : main) total += count;
  return total;
}

void SymbolCounts::Halve() {
  for (std::vector<uint32_t>* counts : {&main, &length, &distance}) {
    // 5 becomes 3 and 1 stays 1, while 0 stays 0.
    for (uint32_t& count : *counts) count = (count + 1) / 2;
  }
}

SymbolCounts CountSymbols(const CodedSymbol* symbols, size_t count) {
  SymbolCounts counts;
  for (size_t i = 0; i < count; ++i) counts.Add(symbols[i]);
  return counts;
}

DistanceCoder::DistanceCoder(uint32_t dictionarySize) {
  BuildDistanceSlots(dictionarySize, &slots_);
  k_ = (slots_.count - 16) / 2;
  const uint32_t last = slots_.count - 1;
  // Bases are zero-based: a last slot with base 96 and 5 extra bits covers values 96 to 127, hence
  // distances up to 128.
  largest_ = slots_.base[last] + (1u << slots_.extraBits[last]);
}

uint32_t DistanceCoder::SlotOf(uint32_t distance) const {
  const uint32_t value = distance - 1;
  if (value < 4) return value;
  // From here on slots have a fixed width of 2^k_. Both formulas give 2 * k_ + 4 at the boundary,
  // so numbering continues without a gap.
  if (value >= (4u << k_)) return 2 * k_ + (value >> k_);
  const uint32_t high = HighestBit(value);
  // Two slots per power of two, picked by the bit below the highest: distance 11 has value 10
  // (binary 1010), giving slot 6.
  return 2 * high + ((value >> (high - 1)) & 1);
}

uint32_t Short2CodeOf(uint32_t distance) {
  const uint32_t value = distance - 1;
  if (value < 8) return value >> 2;
  if (value >= 192) return 7;
  // Values 8 to 191 get codes 2 to 6: distance 100 has value 99, highest bit 6, code 5.
  return HighestBit(value) - 1;
}

uint32_t Short3CodeOf(uint32_t distance) {
  const uint32_t value = distance - 1;
  return value < 2 ? value : HighestBit(value) + 1;
}

bool CodeMatch(uint32_t length, uint32_t distance, const DistanceCoder& distances, MatchHistory& history,
               CodedSymbol* symbol) {
  CodedSymbol coded = {};
  // Zeros mark unused history entries, so a zero length or distance must not reach the comparisons
  // below.
  if (length == 0 || distance == 0) return false;
  if (length == history.lastLength && distance == history.lastDistance) {
    coded.main = uint16_t(SYMBOL_REPEAT_LAST);
  } else {
    const uint32_t index = history.IndexOf(distance);
    if (index < HISTORY_SIZE) {
      // A distance found in the ring is not retried as a coded distance when its length is too
      // short.
      if (!CodeRepeated(index, length, distance, history, &coded)) return false;
    } else if (!CodeWithDistance(length, distance, distances, &coded)) {
      return false;
    }
  }
  // Pushed only after the lookup, since the index refers to the ring before this match. Plain
  // repeats are pushed too, so the ring can hold duplicates.
  history.Push(distance);
  *symbol = coded;
  return true;
}

}  // namespace vzn::lz
