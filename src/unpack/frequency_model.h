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

  // Every frequency 1, total 256.
  void Reset();
  uint32_t Total() const { return total_; }
  // The symbol s with cum(s) <= value < cum(s) + f(s); value < Total().
  uint32_t Find(uint32_t value, uint32_t* cumulative, uint32_t* frequency) const;
  // cum(s) and f(s), for the encoder.
  void Interval(uint32_t symbol, uint32_t* cumulative, uint32_t* frequency) const;
  // f(s) += 8, then halving (f - f/2) when the total exceeds 4,096.
  void Update(uint32_t symbol);

 private:
  static constexpr uint32_t GROUP_SIZE = 16;
  static constexpr uint32_t GROUPS = 256 / GROUP_SIZE;

  void Halve();

  uint32_t frequencies_[256];
  uint32_t total_ = 0;
  // The sum of every 16 neighbouring frequencies, so that a search walks at
  // most a few groups and then one group's symbols.
  uint32_t groupSums_[GROUPS] = {};
};

}  // namespace vzn
