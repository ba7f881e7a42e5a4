/*
 * Sets up, queries and rescales three tallies that must agree, since Find walks the group sums and
 * then searches the starts within one group.
 */
#include "unpack/frequency_model.h"

namespace vzn {

void FrequencyModel::Reset() {
  for (uint32_t& frequency : frequencies_) frequency = 1;
  for (uint32_t group = 0; group < GROUPS; ++group) {
    groupSums_[group] = GROUP_SIZE;
    for (uint32_t word = 0; word < WORDS; ++word) starts_[group][word] = LANE_NUMBERS[word];
  }
  total_ = 256;
}

void FrequencyModel::Interval(uint32_t symbol, uint32_t* cumulative, uint32_t* frequency) const {
  const uint32_t group = symbol / GROUP_SIZE;
  uint32_t start = Start(starts_[group], symbol % GROUP_SIZE);
  // The packed start counts from the group's own beginning, so symbol 35 still needs the sums of
  // groups 0 and 1.
  for (uint32_t before = 0; before < group; ++before) start += groupSums_[before];
  *cumulative = start;
  *frequency = frequencies_[symbol];
}

void FrequencyModel::Halve() {
  total_ = 0;
  for (uint32_t group = 0; group < GROUPS; ++group) {
    uint32_t* const frequencies = frequencies_ + group * GROUP_SIZE;
    uint64_t* const starts = starts_[group];
    // SetStart ORs into its lane, so the old starts must be cleared first.
    for (uint32_t word = 0; word < WORDS; ++word) starts[word] = 0;
    uint32_t sum = 0;
    for (uint32_t index = 0; index < GROUP_SIZE; ++index) {
      SetStart(starts, index, sum);
      // Rounds up: 9 becomes 5, and 1 stays 1.
      frequencies[index] -= frequencies[index] / 2;
      sum += frequencies[index];
    }
    groupSums_[group] = sum;
    total_ += sum;
  }
}

}  // namespace vzn
