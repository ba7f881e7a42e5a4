// The one-pass residuals of every kind must be the reader's own: each is
// checked against the predictor that the reader runs, over signals that
// drive the corrections through every sign and the sums past 32 bits.
#include "pack/encode/pcm16_kind_residuals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vzn {
namespace {

struct Signal {
  std::string name;
  std::vector<int32_t> values;  // the history, then the block
};

std::vector<Signal> Signals() {
  std::mt19937 random(7);
  Signal noise{"noise", {}}, square{"full-scale square", {}}, extremes{"32-bit extremes", {}},
      zeros{"zeros", {}}, ramp{"ramp", {}};
  for (uint32_t i = 0; i < PREDICTOR_HISTORY + SAMPLE_BLOCK_LENGTH; ++i) {
    noise.values.push_back(int32_t(random() % 65536) - 32768);
    square.values.push_back(i / 5 % 2 ? 32767 : -32768);
    extremes.values.push_back(i % 3 ? INT32_MAX : INT32_MIN);
    zeros.values.push_back(0);
    ramp.values.push_back(int32_t(i) * 97 - 20000);
  }
  return {noise, square, extremes, zeros, ramp};
}

TEST(Pcm16KindResidualsTest, MatchTheReadersPredictor) {
  for (const Signal& signal : Signals()) {
    for (uint32_t count : {1u, 2u, 5u, SAMPLE_BLOCK_LENGTH}) {
      SCOPED_TRACE(signal.name + ", " + std::to_string(count) + " values");
      const int32_t* block = signal.values.data() + PREDICTOR_HISTORY;
      KindResiduals computed;
      ComputeKindResiduals(block, count, &computed);
      for (uint32_t kind = 0; kind < SamplePredictor::KIND_COUNT; ++kind) {
        // The reader's predictor reaches the history by coding it first.
        SamplePredictor predictor;
        int32_t scratch[PREDICTOR_HISTORY];
        predictor.EncodeBlock(0, signal.values.data(), scratch, PREDICTOR_HISTORY);
        int32_t expected[SAMPLE_BLOCK_LENGTH];
        predictor.EncodeBlock(kind, block, expected, count);
        for (uint32_t i = 0; i < count; ++i) {
          ASSERT_EQ(computed.residuals[kind][i], expected[i]) << "kind " << kind << ", value " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vzn
