#include "unpack/sample_predictor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace vzn {
namespace {

// The reconstruction as the format describes it, with its four residual
// memories, in 64-bit arithmetic on values that stay small.
class ReferenceSamplePredictor {
 public:
  void StartBlock(int kind) {
    kind_ = kind;
    p0_ = p1_ = p1b_ = p2_ = p2b_ = p4_ = p4b_ = 0;
  }

  int64_t Decode(int64_t e) {
    int64_t v = 0;
    switch (kind_) {
      case 0: {
        const int64_t d = p0_ == 0 ? 0 : (p0_ > 0 ? 1 : -1) * (std::llabs(p0_) >> 4);
        v = s1_ + e + d;
        p0_ = e;
        break;
      }
      case 1:
        v = s1_ + C(p1_, p1b_) + e;
        p1b_ = p1_;
        p1_ = e;
        break;
      case 2:
        v = 2 * s1_ - s2_ + C(p2_, p2b_) + e;
        p2b_ = p2_;
        p2_ = e;
        break;
      case 3:
        v = 3 * (s1_ - s2_) + s3_ + e;
        break;
      default:
        v = ((4 * s1_ - 3 * s2_ + s3_) >> 1) + C(p4_, p4b_) + e;
        p4b_ = p4_;
        p4_ = e;
        break;
    }
    s3_ = s2_;
    s2_ = s1_;
    s1_ = v;
    return v;
  }

 private:
  static int64_t C(int64_t x, int64_t y) {
    if (x == 0) return 0;
    int64_t t = std::llabs(x) >> 1;
    if ((x > 0 && y > 0) || (x < 0 && y < 0)) t += t >> 1;
    return x > 0 ? t : -t;
  }

  int kind_ = 0;
  int64_t s1_ = 0, s2_ = 0, s3_ = 0;
  int64_t p0_ = 0, p1_ = 0, p1b_ = 0, p2_ = 0, p2b_ = 0, p4_ = 0, p4b_ = 0;
};

// Blocks of random kinds and lengths over small residuals (the values stay
// far from wrapping), decoded by both, then encoded back.
TEST(SamplePredictorTest, MatchesTheReferenceAcrossBlocks) {
  std::mt19937 random(3);
  SamplePredictor decoder, encoder;
  ReferenceSamplePredictor reference;
  for (int block = 0; block < 400; ++block) {
    const uint32_t kind = random() % SamplePredictor::KIND_COUNT;
    const uint32_t length = 1 + random() % 384;
    SCOPED_TRACE(::testing::Message() << "block " << block << " kind " << kind);
    std::vector<int32_t> residuals(length), values(length), again(length);
    for (int32_t& e : residuals) e = int32_t(random() % 401) - 200;
    decoder.DecodeBlock(kind, residuals.data(), values.data(), length);
    reference.StartBlock(int(kind));
    for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(values[i], reference.Decode(residuals[i])) << i;
    encoder.EncodeBlock(kind, values.data(), again.data(), length);
    ASSERT_EQ(again, residuals);
  }
}

TEST(SamplePredictorTest, HandWorkedBlock) {
  SamplePredictor predictor;
  const int32_t first[] = {100, 20, -8};
  int32_t values[3];
  // Kind 1: 0 + 0 + 100; 100 + 50 + 20; 170 + (10 + 5) - 8.
  predictor.DecodeBlock(1, first, values, 3);
  EXPECT_EQ(values[0], 100);
  EXPECT_EQ(values[1], 170);
  EXPECT_EQ(values[2], 177);
  // Kind 4 in a new block, memories cleared: ((708 - 510 + 100) >> 1) + 0 + 1
  // = 150; then ((600 - 531 + 170) >> 1) + 0 - 3 = 116, its correction of
  // the residual 1 being 1 >> 1 = 0.
  const int32_t second[] = {1, -3};
  predictor.DecodeBlock(4, second, values, 2);
  EXPECT_EQ(values[0], 150);
  EXPECT_EQ(values[1], 116);
}

// Corrupt data may send any residual: the values wrap on 32 bits (no trap
// under the sanitizers), and encoding still inverts decoding.
TEST(SamplePredictorTest, ExtremeResidualsWrap) {
  const int32_t residuals[] = {INT32_MAX, INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX, 7, INT32_MAX};
  constexpr uint32_t kCount = sizeof residuals / sizeof residuals[0];
  for (uint32_t kind = 0; kind < SamplePredictor::KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    SamplePredictor decoder, encoder;
    int32_t values[kCount], again[kCount];
    for (int round = 0; round < 3; ++round) {
      decoder.DecodeBlock(kind, residuals, values, kCount);
      encoder.EncodeBlock(kind, values, again, kCount);
      for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(again[i], residuals[i]) << i;
    }
  }
}

}  // namespace
}  // namespace vzn
