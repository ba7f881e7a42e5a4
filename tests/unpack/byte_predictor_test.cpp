#include "unpack/byte_predictor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace vzn {
namespace {

// The predictor as the format describes it, step by step and slowly.
class ReferenceBytePredictor {
 public:
  explicit ReferenceBytePredictor(uint32_t mask) : mask_(mask) {}

  uint8_t Decode(uint8_t symbol) {
    const uint8_t value = kind_ == 0 ? symbol : uint8_t(Prediction(kind_) - symbol);
    histograms_[0][value]++;
    for (int t = 1; t < 6; ++t) histograms_[t][uint8_t(Prediction(t) - value)]++;
    h_[3] = h_[2];
    h_[2] = h_[1];
    h_[1] = h_[0];
    h_[0] = value;
    if ((counter_ & mask_) == mask_) {
      size_t fewest = 257;
      for (int t = 0; t < 6; ++t) {
        size_t distinct = 0;
        for (uint32_t count : histograms_[t]) distinct += count != 0;
        if (distinct < fewest) {
          fewest = distinct;
          kind_ = t;
        }
      }
      for (auto& histogram : histograms_) histogram.assign(256, 0);
    }
    ++counter_;
    return value;
  }

  int kind() const { return kind_; }

 private:
  uint8_t Prediction(int t) const {
    const int h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3];
    switch (t) {
      case 1: return uint8_t(h0);
      case 2: return uint8_t(2 * h0 - h1);
      case 3: return uint8_t(3 * h0 - 3 * h1 + h2);
      case 4: {
        const int sum = 4 * h0 - 3 * h1 + h2;
        // Halved toward minus infinity.
        return uint8_t(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
      }
      default: return uint8_t(4 * h0 + 6 * h1 - 4 * h2 + h3);
    }
  }

  std::vector<std::vector<uint32_t>> histograms_ = std::vector<std::vector<uint32_t>>(6, std::vector<uint32_t>(256));
  int h_[4] = {};
  int kind_ = 0;
  uint32_t mask_;
  uint32_t counter_ = 0;
};

// Segments of 1,024 bytes, each following one kind's prediction with
// residuals of 0 or 1 only. (Exact predictions would not do: the kind below
// would then see a constant residual too and win the tie.)
std::vector<uint8_t> FollowingEachKind(std::mt19937& random) {
  std::vector<uint8_t> bytes;
  for (int kind = 1; kind <= 5; ++kind) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(random()));
    for (int i = 4; i < 1024; ++i) {
      const int h0 = bytes[bytes.size() - 1], h1 = bytes[bytes.size() - 2];
      const int h2 = bytes[bytes.size() - 3], h3 = bytes[bytes.size() - 4];
      const int predictions[] = {0, h0, 2 * h0 - h1, 3 * h0 - 3 * h1 + h2,
                                 (4 * h0 - 3 * h1 + h2) >> 1, 4 * h0 + 6 * h1 - 4 * h2 + h3};
      bytes.push_back(uint8_t(predictions[kind] - int(random() % 2)));
    }
  }
  return bytes;
}

TEST(BytePredictorTest, MatchesTheReferenceAndChoosesEveryKind) {
  std::mt19937 random(11);
  std::vector<uint8_t> bytes = FollowingEachKind(random);
  for (int i = 0; i < 3000; ++i) bytes.push_back(uint8_t(random()));
  for (uint32_t mask : {BytePredictor::MASK_ONE_CHANNEL, BytePredictor::MASK_TWO_CHANNELS}) {
    SCOPED_TRACE(mask);
    BytePredictor encoder, decoder;
    encoder.Reset(mask);
    decoder.Reset(mask);
    ReferenceBytePredictor reference(mask);
    std::set<uint32_t> kinds;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const uint8_t symbol = encoder.Encode(bytes[i]);
      ASSERT_EQ(reference.Decode(symbol), bytes[i]) << "byte " << i;
      ASSERT_EQ(decoder.Decode(symbol), bytes[i]) << "byte " << i;
      ASSERT_EQ(decoder.Kind(), uint32_t(reference.kind())) << "byte " << i;
      kinds.insert(decoder.Kind());
    }
    if (mask == BytePredictor::MASK_ONE_CHANNEL) {
      EXPECT_EQ(kinds.size(), BytePredictor::KIND_COUNT);
    }
  }
}

TEST(BytePredictorTest, FollowsEachKindAfterASegmentOfIt) {
  std::mt19937 random(5);
  const std::vector<uint8_t> bytes = FollowingEachKind(random);
  BytePredictor predictor;
  predictor.Reset(BytePredictor::MASK_ONE_CHANNEL);
  for (size_t i = 0; i < bytes.size(); ++i) {
    predictor.Encode(bytes[i]);
    if (i % 1024 == 1023) {
      EXPECT_EQ(predictor.Kind(), i / 1024 + 1);
    }
  }
}

// The kind is chosen after every mask + 1 bytes, the first time after byte
// mask + 1 and not before.
TEST(BytePredictorTest, FirstChoiceComesAfterAFullStretch) {
  for (uint32_t mask : {BytePredictor::MASK_ONE_CHANNEL, BytePredictor::MASK_TWO_CHANNELS}) {
    SCOPED_TRACE(mask);
    BytePredictor predictor;
    predictor.Reset(mask);
    for (uint32_t i = 0; i < mask; ++i) {
      predictor.Encode(uint8_t(i * i));
      ASSERT_EQ(predictor.Kind(), 0u) << "byte " << i;
    }
    predictor.Encode(uint8_t(mask * mask));
    EXPECT_EQ(predictor.Kind(), 3u);  // squares: the quadratic prediction
  }
}

// Whole runs, which go in stretches between the choices of kind, against
// the reference byte by byte: runs that end just before, at and just after a
// choice, both ways, every second byte of a buffer as for two channels.
TEST(BytePredictorTest, RunsOfAnyLengthMatchTheReference) {
  std::mt19937 random(23);
  std::vector<uint8_t> bytes = FollowingEachKind(random);
  for (int i = 0; i < 1500; ++i) bytes.push_back(uint8_t(random()));
  const struct {
    uint32_t mask;
    uint32_t run;
    uint32_t stride;
  } cases[] = {
      {BytePredictor::MASK_ONE_CHANNEL, 1, 1},    {BytePredictor::MASK_ONE_CHANNEL, 3, 1},
      {BytePredictor::MASK_ONE_CHANNEL, 1023, 1}, {BytePredictor::MASK_ONE_CHANNEL, 1024, 1},
      {BytePredictor::MASK_ONE_CHANNEL, 1025, 2}, {BytePredictor::MASK_ONE_CHANNEL, 7000, 1},
      {BytePredictor::MASK_TWO_CHANNELS, 511, 2}, {BytePredictor::MASK_TWO_CHANNELS, 512, 1},
      {BytePredictor::MASK_TWO_CHANNELS, 513, 2}, {BytePredictor::MASK_TWO_CHANNELS, 1000, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", runs of " << c.run << ", stride " << c.stride);
    ReferenceBytePredictor reference(c.mask);
    std::vector<uint8_t> symbols(bytes.size());
    {
      BytePredictor oneByOne;
      oneByOne.Reset(c.mask);
      for (size_t i = 0; i < bytes.size(); ++i) symbols[i] = oneByOne.Encode(bytes[i]);
    }
    BytePredictor encoder, decoder;
    encoder.Reset(c.mask);
    decoder.Reset(c.mask);
    for (size_t done = 0; done < bytes.size(); done += c.run) {
      const uint32_t count = uint32_t(std::min<size_t>(c.run, bytes.size() - done));
      std::vector<uint8_t> spread(size_t(count) * c.stride, 0xA5);
      for (uint32_t i = 0; i < count; ++i) spread[size_t(i) * c.stride] = bytes[done + i];
      encoder.EncodeBytes(spread.data(), count, c.stride);
      for (uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(spread[size_t(i) * c.stride], symbols[done + i]) << "byte " << done + i;
      }
      decoder.DecodeBytes(spread.data(), count, c.stride);
      for (uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(reference.Decode(symbols[done + i]), bytes[done + i]) << "byte " << done + i;
        ASSERT_EQ(spread[size_t(i) * c.stride], bytes[done + i]) << "byte " << done + i;
        if (c.stride == 2) {
          ASSERT_EQ(spread[size_t(i) * 2 + 1], 0xA5) << "byte " << done + i;
        }
      }
      ASSERT_EQ(decoder.Kind(), uint32_t(reference.kind())) << "after byte " << done + count;
      ASSERT_EQ(encoder.Kind(), decoder.Kind());
    }
  }
}

// On a constant stream no kind has fewer distinct residuals than kind 0,
// which wins the ties and gives the symbols back as they came.
TEST(BytePredictorTest, KindZeroReproducesTheSymbols) {
  BytePredictor predictor;
  predictor.Reset(BytePredictor::MASK_ONE_CHANNEL);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(predictor.Decode(77), 77);
    ASSERT_EQ(predictor.Kind(), 0u);
  }
}

}  // namespace
}  // namespace vzn
