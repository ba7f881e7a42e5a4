#include "unpack/frequency_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vzn {
namespace {

TEST(FrequencyModelTest, FirstHalvingAtThe481stSymbol) {
  FrequencyModel model;
  model.Reset();
  for (int i = 0; i < 480; ++i) model.Update(7);
  EXPECT_EQ(model.Total(), 4096u);
  model.Update(7);
  // 1 + 481 * 8 = 3,849 keeps 1,925; every other frequency keeps its 1.
  EXPECT_EQ(model.Total(), 1925u + 255u);
  uint32_t cumulative, frequency;
  model.Interval(7, &cumulative, &frequency);
  EXPECT_EQ(cumulative, 7u);
  EXPECT_EQ(frequency, 1925u);
}

// The model kept as a plain array and searched from the start: Find and
// Interval must agree with it for every value, through many halvings.
TEST(FrequencyModelTest, FindAgreesWithALinearSearch) {
  std::mt19937 generator(17);
  for (int round = 0; round < 6; ++round) {
    FrequencyModel model;
    model.Reset();
    std::vector<uint32_t> reference(256, 1);
    // Each round favours a different part of the byte range, ends included.
    const uint32_t centre = generator() % 256, spread = 1 + generator() % 64;
    for (int update = 0; update < 3000; ++update) {
      const uint32_t symbol = (centre + generator() % spread - spread / 2) & 255;
      model.Update(symbol);
      reference[symbol] += 8;
      uint32_t total = 0;
      for (uint32_t f : reference) total += f;
      if (total > 4096) {
        total = 0;
        for (uint32_t& f : reference) {
          f -= f / 2;
          total += f;
        }
      }
      ASSERT_EQ(model.Total(), total);
      if (update % 97 != 0) continue;
      uint32_t start = 0;
      for (uint32_t symbol = 0; symbol < 256; ++symbol) {
        uint32_t cumulative, frequency;
        model.Interval(symbol, &cumulative, &frequency);
        ASSERT_EQ(cumulative, start);
        ASSERT_EQ(frequency, reference[symbol]);
        for (uint32_t value = start; value < start + reference[symbol]; ++value) {
          ASSERT_EQ(model.Find(value, &cumulative, &frequency), symbol) << value;
          ASSERT_EQ(cumulative, start);
          ASSERT_EQ(frequency, reference[symbol]);
        }
        start += reference[symbol];
      }
    }
  }
}

}  // namespace
}  // namespace vzn
