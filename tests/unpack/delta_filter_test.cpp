/*
 * Checks DeltaFilter, which undoes a difference coding of bytes or 16-bit words, against slow
 * predictors written out here. A reference predictor turns each symbol into a value, counts how
 * the candidate kinds would have coded that value, and at intervals switches to the kind with the
 * fewest distinct results. ReferenceFilter deals interleaved channels or words out to these
 * predictors. Their state carries over from call to call, so the filter and its reference must get
 * the same chunks in the same order.
 */
#include "unpack/delta_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

// The predictors written out step by step, one byte or word at a time, to
// check the filter's channel runs against.
struct ReferenceBytePredictor {
  // Row 0 counts the values themselves, row t their differences at lag t. A choice looks only at
  // how many entries are nonzero, not at how large they are.
  uint32_t histograms[5][256] = {};
  uint8_t h[4] = {};
  uint32_t kind;
  uint32_t mask = 255;
  uint32_t counter = 0;

  explicit ReferenceBytePredictor(uint32_t initialKind) : kind(initialKind) {}

  uint8_t Decode(uint8_t a) {
    // Kinds 1 to 4 subtract the symbol from the byte that many places back, modulo 256: after a
    // byte of 10, kind 1 turns symbol 3 into 7. Other kinds pass the symbol through, and the range
    // test keeps the index inside h.
    const uint8_t v = kind >= 1 && kind <= 4 ? uint8_t(h[kind - 1] - a) : a;
    ++histograms[0][v];
    // Has to come before the history shifts, since the differences are to the bytes before v.
    for (int t = 1; t <= 4; ++t) ++histograms[t][uint8_t(h[t - 1] - v)];
    h[3] = h[2], h[2] = h[1], h[1] = h[0], h[0] = v;
    // The counter runs on after a choice, so choices fall on multiples of mask + 1 counted from
    // the first byte. With mask 255 the first one follows byte 256.
    if ((counter & mask) == mask) {
      uint32_t best = 0, bestUsed = 1000;
      for (uint32_t t = 0; t < 5; ++t) {
        uint32_t used = 0;
        for (uint32_t count : histograms[t]) used += count ? 1 : 0;
        // The strict comparison leaves a tie with the lower kind.
        if (used < bestUsed) best = t, bestUsed = used;
      }
      // Keeping the kind doubles the interval up to 4,096, where 2 * 4095 + 1 = 8191 is masked
      // back to 4095. A change of kind sets it to 512, not to the initial 256.
      mask = best == kind ? (2 * mask + 1) & 0xFFF : 511;
      kind = best;
      std::memset(histograms, 0, sizeof histograms);
    }
    ++counter;
    return v;
  }
};

// Kinds 0 to 2 are lags of one to three words. No histogram counts the plain words, so a higher
// initial kind passes words through until the first choice and cannot return after it.
struct ReferenceWordPredictor {
  uint32_t histograms[6][256] = {};
  uint16_t w[3] = {};
  uint32_t kind;
  uint32_t counter = 0;

  explicit ReferenceWordPredictor(uint32_t initialKind) : kind(initialKind) {}

  uint16_t Decode(uint16_t a) {
    const uint16_t v = kind <= 2 ? uint16_t(w[kind] - a) : a;
    for (int t = 0; t < 3; ++t) {
      const uint16_t r = uint16_t(w[t] - v);
      // The two halves of a difference are counted apart, and a choice adds up the distinct values
      // of both.
      ++histograms[2 * t][r >> 8];
      ++histograms[2 * t + 1][r & 0xFF];
    }
    w[2] = w[1], w[1] = w[0], w[0] = v;
    // Unlike the byte predictor's, this interval is fixed at 256 words.
    if ((counter & 255) == 255) {
      uint32_t best = 0, bestUsed = 1000;
      for (uint32_t t = 0; t < 3; ++t) {
        uint32_t used = 0;
        for (int half = 0; half < 2; ++half) {
          for (uint32_t count : histograms[2 * t + half]) used += count ? 1 : 0;
        }
        if (used < bestUsed) best = t, bestUsed = used;
      }
      kind = best;
      std::memset(histograms, 0, sizeof histograms);
    }
    ++counter;
    return v;
  }
};

struct ReferenceFilter {
  uint32_t kind, channels;
  std::vector<ReferenceBytePredictor> bytes;
  ReferenceWordPredictor words;

  // initialKind is where the predictors start; kind selects between words and bytes for the whole
  // filter.
  ReferenceFilter(uint32_t initialKind, uint32_t kind, uint32_t channels)
      : kind(kind), channels(channels), bytes(4, ReferenceBytePredictor(initialKind)),
        words(initialKind) {}

  void Apply(uint8_t* data, uint32_t count) {
    if (kind == 1) {
      for (uint32_t i = 0; i + 1 < count; i += 2) {
        // Words are little-endian; the loop bound leaves an odd last byte untouched.
        const uint16_t v = words.Decode(uint16_t(data[i] | data[i + 1] << 8));
        data[i] = uint8_t(v), data[i + 1] = uint8_t(v >> 8);
      }
    } else if (kind == 0 && channels >= 1 && channels <= 4) {
      // Bytes after the last whole group stay as they are and reach no predictor. With 3 channels
      // and a chunk of 4, byte 3 is skipped and the next chunk starts at channel 0 again.
      for (uint32_t i = 0; i < count / channels * channels; ++i) {
        data[i] = bytes[i % channels].Decode(data[i]);
      }
    }
  }
};

// Stretches that favour different lags: noise, a few values, ramps, slow
// waves, constants, so that the predictors change their kind now and then.
Bytes MixedSignal(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const size_t length = 200 + generator() % 3000;
    const uint32_t style = generator() % 5;
    const uint32_t step = generator() % 7;
    for (size_t i = 0; i < length; ++i) {
      switch (style) {
        case 0: bytes.push_back(uint8_t(generator())); break;
        case 1: bytes.push_back(uint8_t(generator() % 4)); break;
        // A ramp with a noisy low bit: for step 5 the differences at lag 1 are only 250, 251 and
        // 252.
        case 2: bytes.push_back(uint8_t(i * step + generator() % 2)); break;
        case 3: bytes.push_back(uint8_t(128 + 100 * std::sin(double(i) / (10 + step)))); break;
        default: bytes.push_back(uint8_t(step)); break;
      }
    }
  }
  bytes.resize(size);
  return bytes;
}

// Chunk sizes that end on every kind of group boundary, 0 included.
std::vector<uint32_t> RandomChunks(size_t total, std::mt19937& generator) {
  std::vector<uint32_t> chunks;
  for (size_t used = 0; used < total;) {
    // A draw of 0 gives an empty chunk and the loop goes on; the sizes add up to exactly total.
    const uint32_t size = uint32_t(std::min<size_t>(total - used, generator() % 5000));
    chunks.push_back(size);
    used += size;
  }
  return chunks;
}

// The filter is about 30 KiB: kept off the stack.
std::unique_ptr<DeltaFilter> NewFilter(uint32_t initialKind, uint32_t kind, uint32_t channels) {
  auto filter = std::make_unique<DeltaFilter>();
  filter->Reset(initialKind, kind, channels);
  return filter;
}

struct FilterCase {
  uint32_t kind;
  uint32_t channels;
};

const FilterCase FILTER_CASES[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}};

TEST(DeltaFilterTest, MatchesStepByStepPredictorsOverRandomChunks) {
  std::mt19937 generator(5);
  for (const FilterCase& c : FILTER_CASES) {
    // Starts above the last kind are included, where symbols pass unchanged until the first
    // choice.
    for (uint32_t initialKind = 0; initialKind < 8; ++initialKind) {
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " channels " << c.channels
                                      << " initial " << initialKind);
      const Bytes input = MixedSignal(60000, generator());
      Bytes actual = input, expected = input;
      auto filter = NewFilter(initialKind, c.kind, c.channels);
      auto reference = std::make_unique<ReferenceFilter>(initialKind, c.kind, c.channels);
      size_t position = 0;
      for (uint32_t chunk : RandomChunks(input.size(), generator)) {
        filter->Apply(actual.data() + position, chunk);
        reference->Apply(expected.data() + position, chunk);
        position += chunk;
      }
      ASSERT_EQ(actual, expected);
      // Without this, a filter and a reference that both did nothing would pass.
      EXPECT_NE(actual, input);
    }
  }
}

// Encode inverts Apply only over the same sequence of calls, since every
// call starts its grouping at its first byte.
TEST(DeltaFilterTest, EncodeThenApplyGivesTheBytesBack) {
  std::mt19937 generator(9);
  for (const FilterCase& c : FILTER_CASES) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " channels " << c.channels);
    const Bytes input = MixedSignal(40000, generator());
    const uint32_t initialKind = generator() % 8;
    const std::vector<uint32_t> chunks = RandomChunks(input.size(), generator);
    auto encoder = NewFilter(initialKind, c.kind, c.channels);
    auto decoder = NewFilter(initialKind, c.kind, c.channels);
    Bytes coded = input;
    size_t position = 0;
    for (uint32_t chunk : chunks) {
      encoder->Encode(coded.data() + position, chunk);
      position += chunk;
    }
    EXPECT_NE(coded, input);
    position = 0;
    for (uint32_t chunk : chunks) {
      decoder->Apply(coded.data() + position, chunk);
      position += chunk;
    }
    EXPECT_EQ(coded, input);
  }
}

// Values from a set of four: their differences take up to seven values, so
// kind 0 wins every choice and the bytes come out as they went in.
TEST(DeltaFilterTest, ChannelThatStaysOnKindZeroPassesBytes) {
  std::mt19937 generator(3);
  Bytes input(50000);
  for (uint8_t& byte : input) byte = uint8_t(generator() % 4);
  Bytes output = input;
  auto filter = NewFilter(0, DeltaFilter::KIND_BYTES, 1);
  filter->Apply(output.data(), uint32_t(output.size()));
  EXPECT_EQ(output, input);
}

TEST(DeltaFilterTest, ThreeChannelsRegroupAtEveryChunk) {
  const Bytes input = MixedSignal(2 * 65536, 21);
  Bytes actual = input, expected = input;
  auto filter = NewFilter(2, DeltaFilter::KIND_BYTES, 3);
  auto reference = std::make_unique<ReferenceFilter>(2, 0, 3);
  for (uint32_t start : {0u, 65536u}) {
    filter->Apply(actual.data() + start, 65536);
    reference->Apply(expected.data() + start, 65536);
  }
  // 65536 = 3 * 21845 + 1, so one byte is left over in each chunk, and the second chunk starts at
  // channel 0 instead of channel 1.
  EXPECT_EQ(actual[65535], input[65535]);
  EXPECT_EQ(actual, expected);
}

TEST(DeltaFilterTest, WordsLeaveAnOddLastByte) {
  const Bytes input = MixedSignal(1001, 8);
  Bytes actual = input, expected = input;
  auto filter = NewFilter(1, DeltaFilter::KIND_WORDS, 1);
  ReferenceFilter reference(1, 1, 1);
  filter->Apply(actual.data(), 1001);
  reference.Apply(expected.data(), 1001);
  EXPECT_EQ(actual[1000], input[1000]);
  EXPECT_EQ(actual, expected);
}

// The initial kind of 1 would change the bytes if a predictor ran, so equal output shows that none
// did.
TEST(DeltaFilterTest, SettingsOutsideTheFormatLeaveBytesAlone) {
  const FilterCase cases[] = {{2, 1}, {7, 4}, {0, 0}, {0, 5}};
  const Bytes input = MixedSignal(5000, 4);
  for (const FilterCase& c : cases) {
    Bytes output = input;
    NewFilter(1, c.kind, c.channels)->Apply(output.data(), uint32_t(output.size()));
    EXPECT_EQ(output, input) << c.kind << " " << c.channels;
  }
}

// No whole group fits. Decoded with kind 1, the first byte would become 0 - 9 = 247.
TEST(DeltaFilterTest, FewerBytesThanChannelsPassUnchanged) {
  auto filter = NewFilter(1, DeltaFilter::KIND_BYTES, 4);
  Bytes bytes = {9, 8, 7};
  filter->Apply(bytes.data(), 3);
  EXPECT_EQ(bytes, (Bytes{9, 8, 7}));
}

// A choice clears the histograms; with zeros every kind sees one value, so
// kind 0 keeps winning the tie and the interval doubles up to 4,096.
// Then a ramp makes kind 1 win, which restarts the interval at 512.
TEST(DeltaFilterTest, ChoicesComeLessOftenWhileTheKindStays) {
  auto predictor = std::make_unique<ByteLagPredictor>();
  predictor->Reset(0);
  std::vector<uint32_t> choices;
  std::vector<uint32_t> kinds;
  for (uint32_t count = 1; count <= 10240; ++count) {
    const uint8_t v = count <= 4096 ? 0 : uint8_t(count);
    predictor->Encode(v);
    // Encode has just counted v, so a zero here means that a choice has cleared the histograms.
    if (predictor->histograms[0][v] == 0) {
      choices.push_back(count);
      kinds.push_back(predictor->kind);
    }
  }
  // The ramp starts after byte 4,096, but the interval is then 4,096, so the change waits until
  // 8,192. From there the masks 511, 1023 and 2047 give the next multiples of 512, 1,024 and
  // 2,048: 8,704, 9,216 and 10,240.
  EXPECT_EQ(choices,
            (std::vector<uint32_t>{256, 512, 1024, 2048, 4096, 8192, 8704, 9216, 10240}));
  EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(predictor->mask, 4095u);
}

TEST(DeltaFilterTest, WordPredictorAboveItsKindsPassesUntilItsFirstChoice) {
  const Bytes input = MixedSignal(4000, 13);
  Bytes output = input;
  auto filter = NewFilter(5, DeltaFilter::KIND_WORDS, 1);
  filter->Apply(output.data(), uint32_t(output.size()));
  // The first choice comes after 256 words, which are 512 bytes.
  EXPECT_TRUE(std::equal(input.begin(), input.begin() + 512, output.begin()));
  EXPECT_FALSE(std::equal(input.begin() + 512, input.end(), output.begin() + 512));
}

TEST(DeltaFilterTest, BytePredictorAboveItsKindsPassesUntilItsFirstChoice) {
  for (uint32_t initialKind : {5u, 6u, 7u}) {
    auto predictor = std::make_unique<ByteLagPredictor>();
    predictor->Reset(initialKind);
    for (uint32_t count = 0; count < 256; ++count) {
      ASSERT_EQ(predictor->Decode(uint8_t(count * 3)), uint8_t(count * 3)) << initialKind;
    }
    // Over these 256 bytes kind 0 sees 256 values, kind 1 only 0 and 253, and kind 2 already
    // three, so kind 1 wins. That is a change of kind, hence mask 511.
    EXPECT_EQ(predictor->kind, 1u);
    EXPECT_EQ(predictor->mask, 511u);
  }
}

}  // namespace
}  // namespace vzn
