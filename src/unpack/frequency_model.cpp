#include "unpack/frequency_model.h"

namespace vzn {

void FrequencyModel::Reset() {
  for (uint32_t& frequency : frequencies_) frequency = 1;
  for (uint32_t& sum : groupSums_) sum = GROUP_SIZE;
  total_ = 256;
}

// Walks from whichever end is nearer to value, first by groups, then inside
// the group; coded data clusters at both ends of the byte range.
uint32_t FrequencyModel::Find(uint32_t value, uint32_t* cumulative, uint32_t* frequency) const {
  uint32_t group = 0;
  uint32_t base = 0;
  if (value < total_ / 2) {
    while (base + groupSums_[group] <= value) base += groupSums_[group++];
  } else {
    group = GROUPS;
    base = total_;
    do {
      base -= groupSums_[--group];
    } while (base > value);
  }
  uint32_t symbol = group * GROUP_SIZE;
  uint32_t start = base;
  if (value - base < groupSums_[group] / 2) {
    while (start + frequencies_[symbol] <= value) start += frequencies_[symbol++];
  } else {
    symbol += GROUP_SIZE - 1;
    start = base + groupSums_[group] - frequencies_[symbol];
    while (start > value) start -= frequencies_[--symbol];
  }
  *cumulative = start;
  *frequency = frequencies_[symbol];
  return symbol;
}

void FrequencyModel::Interval(uint32_t symbol, uint32_t* cumulative, uint32_t* frequency) const {
  const uint32_t group = symbol / GROUP_SIZE;
  uint32_t start = 0;
  for (uint32_t g = 0; g < group; ++g) start += groupSums_[g];
  for (uint32_t s = group * GROUP_SIZE; s < symbol; ++s) start += frequencies_[s];
  *cumulative = start;
  *frequency = frequencies_[symbol];
}

void FrequencyModel::Update(uint32_t symbol) {
  frequencies_[symbol] += INCREMENT;
  groupSums_[symbol / GROUP_SIZE] += INCREMENT;
  total_ += INCREMENT;
  if (total_ > LIMIT) Halve();
}

void FrequencyModel::Halve() {
  total_ = 0;
  for (uint32_t group = 0; group < GROUPS; ++group) {
    uint32_t sum = 0;
    for (uint32_t s = group * GROUP_SIZE; s < (group + 1) * GROUP_SIZE; ++s) {
      frequencies_[s] -= frequencies_[s] / 2;
      sum += frequencies_[s];
    }
    groupSums_[group] = sum;
    total_ += sum;
  }
}

}  // namespace vzn
