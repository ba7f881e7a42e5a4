#pragma once
// The adaptive order-0 model of the 256 byte values that range-coded blocks
// use: every frequency starts at 1, a coded symbol adds 8, and the
// frequencies are halved once the total passes 4,096.
#include <cstdint>

namespace vzn {

class FrequencyModel {
 public:
  static constexpr uint32_t INCREMENT = 8;
  static constexpr uint32_t LIMIT = 4096;
  // Every frequency stays at least 1 (halving keeps f - f/2), so no total
  // is smaller, and none that a symbol is decoded with is larger than LIMIT.
  static constexpr uint32_t SMALLEST_TOTAL = 256;

  // Every frequency 1, total 256.
  void Reset();
  uint32_t Total() const { return total_; }
  // The symbol s with cum(s) <= value < cum(s) + f(s); value < Total().
  // The groups are walked from whichever end is nearer to value (coded data
  // clusters at both ends of the byte range); inside the group, value is
  // compared with every symbol's start at once.
  uint32_t Find(uint32_t value, uint32_t* cumulative, uint32_t* frequency) const {
    uint32_t group = 0;
    uint32_t groupStart = 0;
    if (value < total_ / 2) {
      while (groupStart + groupSums_[group] <= value) groupStart += groupSums_[group++];
    } else {
      group = GROUPS;
      groupStart = total_;
      do {
        groupStart -= groupSums_[--group];
      } while (groupStart > value);
    }
    const uint64_t* const starts = starts_[group];
    const uint32_t index = LastStartAtOrBelow(starts, value - groupStart);
    *cumulative = groupStart + Start(starts, index);
    *frequency = frequencies_[group * GROUP_SIZE + index];
    return group * GROUP_SIZE + index;
  }
  // cum(s) and f(s), for the encoder.
  void Interval(uint32_t symbol, uint32_t* cumulative, uint32_t* frequency) const;
  // f(s) += 8, then halving (f - f/2) when the total exceeds 4,096.
  void Update(uint32_t symbol) {
    frequencies_[symbol] += INCREMENT;
    groupSums_[symbol / GROUP_SIZE] += INCREMENT;
    AddBehind(starts_[symbol / GROUP_SIZE], symbol % GROUP_SIZE);
    total_ += INCREMENT;
    if (total_ > LIMIT) Halve();
  }

 private:
  static constexpr uint32_t GROUP_SIZE = 16;
  static constexpr uint32_t GROUPS = 256 / GROUP_SIZE;
  // The starts of a group's symbols (their cumulative frequencies within the
  // group) are 16-bit lanes, four to a 64-bit word: one subtraction compares
  // four of them, so that a search and an update need no branch, whose
  // outcome the processor could not foresee. Lane i lies in word i % 4 at
  // place i / 4, so that the lanes' comparison bits, gathered into one word,
  // rise with i.
  static constexpr uint32_t LANE_BITS = 16;
  static constexpr uint32_t LANES_PER_WORD = 4;
  static constexpr uint32_t WORDS = GROUP_SIZE / LANES_PER_WORD;
  static constexpr uint64_t LANE_ONES = 0x0001000100010001ull;
  static constexpr uint64_t LANE_TOPS = 0x8000800080008000ull;
  // Lane i holds i: the starts when every frequency is 1.
  static constexpr uint64_t LANE_NUMBERS[WORDS] = {0x000C000800040000ull, 0x000D000900050001ull,
                                                   0x000E000A00060002ull, 0x000F000B00070003ull};
  // A start, and the value compared with it, stay below a lane's top bit.
  static_assert(LIMIT + INCREMENT < 0x8000, "15-bit starts");
  static_assert(INCREMENT == 0x8000 >> 12, "the increment is a lane's top bit shifted down by 12");
  static_assert(WORDS == 4, "the comparison bits of a word's lanes go to four places apart");

  static uint32_t Start(const uint64_t* starts, uint32_t index) {
    return uint32_t(starts[index % WORDS] >> (LANE_BITS * (index / WORDS))) & 0xFFFF;
  }
  // Into a lane that holds 0.
  static void SetStart(uint64_t* starts, uint32_t index, uint32_t start) {
    starts[index % WORDS] |= uint64_t(start) << (LANE_BITS * (index / WORDS));
  }
  // Each lane of (2^15 + value) - start keeps its top bit exactly when
  // start <= value, and no lane borrows from the next. Word w's top bits
  // shifted down by 15 - w land on bit 16 * (i / 4) + i % 4 for lane i: the
  // starts rise from 0, so the highest bit set is the last lane at or below
  // value.
  static uint32_t LastStartAtOrBelow(const uint64_t* starts, uint32_t value) {
    const uint64_t probe = value * LANE_ONES | LANE_TOPS;
    uint64_t below = 0;
    for (uint32_t word = 0; word < WORDS; ++word) below |= ((probe - starts[word]) & LANE_TOPS) >> (15 - word);
    const uint32_t bit = 63 - uint32_t(__builtin_clzll(below));  // lane 0 starts at 0: never empty
    return (bit >> 4) * WORDS + (bit & 3);
  }
  // The same comparison picks the lanes numbered above index.
  static void AddBehind(uint64_t* starts, uint32_t index) {
    const uint64_t limit = (index + 1) * LANE_ONES;
    for (uint32_t word = 0; word < WORDS; ++word) {
      starts[word] += (((LANE_NUMBERS[word] | LANE_TOPS) - limit) & LANE_TOPS) >> 12;
    }
  }
  void Halve();

  uint32_t frequencies_[256];
  uint32_t total_ = 0;
  // The sum of each group's frequencies, and its symbols' starts.
  uint32_t groupSums_[GROUPS];
  uint64_t starts_[GROUPS][WORDS];
};

}  // namespace vzn
