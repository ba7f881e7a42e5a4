#pragma once
// What symbols cost, for the parsers' choices: prices in 1/16 bit taken
// from the counts of the symbols coded lately, and from them the price of
// a literal, a match with a coded distance and a repeated-distance match.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {

constexpr uint32_t PRICE_ONE_BIT = 16;

// Counts of the symbols coded lately, aged now and then so that prices
// follow the data.
void AgeStatistics(SymbolCounts& statistics);

class LzPrices {
 public:
  explicit LzPrices(const DistanceCoder& distances);

  // Prices for data that has no statistics yet: the literals by their
  // frequency in `bytes`, the rest by a typical mix.
  void Guess(const uint8_t* bytes, size_t count);
  void Update(const SymbolCounts& statistics);

  uint32_t Literal(uint8_t byte) const { return main_[byte]; }
  uint32_t RepeatLast() const { return main_[SYMBOL_REPEAT_LAST]; }
  // A match with a coded distance; length at least ShortestCodedMatch.
  uint32_t Coded(uint32_t length, uint32_t distance) const;
  // The distance part of a coded-distance match of length 4 or more.
  uint32_t DistancePart(uint32_t distance) const;
  // The length part of such a match, with bonus = ClassLengthBonus.
  uint32_t ClassLengthPart(uint32_t length, uint32_t bonus) const { return classLength_[bonus][Capped(length)]; }
  // A repeated-distance match with history index 0-3; length at least
  // ShortestRepeatMatch.
  uint32_t Repeat(uint32_t index, uint32_t length, uint32_t distance) const {
    return main_[SYMBOL_FIRST_HISTORY + index] + repeatLength_[RepeatLengthBonus(distance)][Capped(length)];
  }

 private:
  // Lengths from the first one coded with the long-length symbol on all
  // cost the same, so the tables stop there.
  static constexpr uint32_t kPricedLengths = 4 + 2 + 256;
  static uint32_t Capped(uint32_t length) { return length < kPricedLengths ? length : kPricedLengths; }
  void Rebuild();

  const DistanceCoder& distances_;
  std::vector<uint32_t> main_;
  std::vector<uint32_t> length_;
  std::vector<uint32_t> distance_;
  // By length 0 to kPricedLengths; lengths that cannot be coded cost a lot.
  std::vector<uint32_t> classLength_[2];
  std::vector<uint32_t> repeatLength_[3];
};

}  // namespace vzn::lz
