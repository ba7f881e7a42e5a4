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

// The frequencies kept as a plain array, with the update and halving rule.
struct ReferenceModel {
  std::vector<uint32_t> frequencies = std::vector<uint32_t>(256, 1);
  uint32_t total = 256;
  void Update(uint32_t symbol) {
    frequencies[symbol] += 8;
    total += 8;
    if (total <= 4096) return;
    total = 0;
    for (uint32_t& f : frequencies) {
      f -= f / 2;
      total += f;
    }
  }
};

// Every symbol's interval, and the symbol found at both ends of it, as the
// plain array has them.
void ExpectSameState(const FrequencyModel& model, const ReferenceModel& reference) {
  ASSERT_EQ(model.Total(), reference.total);
  uint32_t start = 0;
  for (uint32_t symbol = 0; symbol < 256; ++symbol) {
    const uint32_t f = reference.frequencies[symbol];
    uint32_t cumulative, frequency;
    model.Interval(symbol, &cumulative, &frequency);
    ASSERT_EQ(cumulative, start) << symbol;
    ASSERT_EQ(frequency, f) << symbol;
    for (uint32_t value : {start, start + f - 1}) {
      ASSERT_EQ(model.Find(value, &cumulative, &frequency), symbol) << value;
      ASSERT_EQ(cumulative, start);
    }
    start += f;
  }
}

// Updates that drive the totals to the halving limit again and again with
// the mass at the edges of the byte range, in a single symbol, split between
// the two ends, or in a whole group: the state after every halving is the
// plain rule's.
TEST(FrequencyModelTest, StateAfterEveryHalvingFollowsThePlainRule) {
  struct Case {
    const char* name;
    uint32_t (*symbol)(uint32_t update);
  };
  const Case cases[] = {
      {"first symbol", [](uint32_t) { return 0u; }},
      {"last symbol", [](uint32_t) { return 255u; }},
      {"both ends", [](uint32_t u) { return u % 2 ? 255u : 0u; }},
      {"last group", [](uint32_t u) { return 240 + u % 16; }},
      {"one high, then one low", [](uint32_t u) { return u < 1500 ? 200u : 3u; }},
      {"every symbol in turn", [](uint32_t u) { return u % 256; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrequencyModel model;
    model.Reset();
    ReferenceModel reference;
    for (uint32_t update = 0; update < 3000; ++update) {
      const uint32_t before = reference.total;
      model.Update(c.symbol(update));
      reference.Update(c.symbol(update));
      // Right after a halving, and right before the next one.
      if (reference.total < before || reference.total + 8 > 4096) ExpectSameState(model, reference);
    }
  }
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
