#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "codec/bit_stream_fixture.h"
#include "pack/encode/bit_writer.h"
#include "pack/encode/range_encoder.h"
#include "unpack/delta_filter.h"
#include "unpack/range_decoder.h"

namespace vzn {
namespace {

using testing::BitStreamFixture;
using Bytes = std::vector<uint8_t>;

// Bits around the block, so that it starts and ends inside stream words.
constexpr uint32_t LEAD = 0x15, LEAD_BITS = 5;
constexpr uint32_t MARKER = 0x5A5A5A5, MARKER_BITS = 27;

// Residuals as a delta filter leaves them: mostly near 0 and near 255.
Bytes SkewedBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::geometric_distribution<int> distance(0.3);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    const int d = std::min(distance(generator), 127);
    byte = uint8_t(generator() % 2 ? d : -d);
  }
  return bytes;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = uint8_t(generator());
  return bytes;
}

struct Encoded {
  Bytes stream;
  uint64_t blockBits;
};

Encoded EncodeBetweenMarks(const Bytes& data, uint32_t channels) {
  BitWriter writer;
  writer.WriteBits(LEAD, LEAD_BITS);
  EncodeRangeBlock(writer, data.data(), uint32_t(data.size()), channels);
  const uint64_t blockBits = writer.BitCount() - LEAD_BITS;
  writer.WriteBits(MARKER, MARKER_BITS);
  return {writer.Finish(), blockBits};
}

// The decoder written out as plainly as possible: frequencies searched from
// the start, models chosen by i mod channels. Returns how many coded bytes it
// produced before an impossible value, or n when the block is whole.
uint32_t ReferenceDecode(BitReader& bits, uint8_t* destination, uint32_t n, uint32_t channels) {
  uint32_t frequencies[4][256], totals[4];
  for (uint32_t m = 0; m < 4; ++m) {
    std::fill(frequencies[m], frequencies[m] + 256, 1u);
    totals[m] = 256;
  }
  uint32_t low = 0, range = 0xFFFFFFFF, code = 0;
  for (int i = 0; i < 4; ++i) code = code << 8 | bits.ReadByte();
  const uint32_t coded = n / channels * channels;
  for (uint32_t i = 0; i < coded; ++i) {
    uint32_t* f = frequencies[i % channels];
    uint32_t& total = totals[i % channels];
    const uint32_t r = range / total;
    const uint32_t v = (code - low) / r;
    if (v >= total) return i;
    uint32_t s = 0, cumulative = 0;
    while (cumulative + f[s] <= v) cumulative += f[s++];
    low += cumulative * r;
    range = r * f[s];
    for (;;) {
      if ((low ^ (low + range)) >= (1u << 24)) {
        if (range >= (1u << 16)) break;
        range = (0 - low) & 0xFFFF;
      }
      code = code << 8 | bits.ReadByte();
      range <<= 8;
      low <<= 8;
    }
    f[s] += 8;
    total += 8;
    if (total > 4096) {
      total = 0;
      for (uint32_t b = 0; b < 256; ++b) {
        f[b] -= f[b] / 2;
        total += f[b];
      }
    }
    destination[i] = uint8_t(s);
  }
  for (uint32_t i = coded; i < n; ++i) destination[i] = bits.ReadByte();
  return n;
}

// range / total without a division, for every total a model can have:
// ranges at and around multiples of the total, at the ends of the 32 bits
// and at random.
TEST(RangeBlockTest, ScaledRangeIsTheQuotientForEveryTotal) {
  std::mt19937 generator(31);
  for (uint32_t total = FrequencyModel::SMALLEST_TOTAL; total <= FrequencyModel::LIMIT; ++total) {
    const uint64_t reciprocal = RangeDecoder::ReciprocalCeiling(total);
    const uint32_t top = 0xFFFFFFFFu / total * total;
    const uint32_t ranges[] = {0, 1, total - 1, total, RangeDecoder::BOTTOM, top - 1, top, 0xFFFFFFFF,
                               uint32_t(generator()), uint32_t(generator()) / total * total};
    for (uint32_t range : ranges) {
      ASSERT_EQ(RangeDecoder::ScaledRange(range, reciprocal), range / total) << range << " / " << total;
    }
  }
}

TEST(RangeBlockTest, RoundTripsAndStopsWhereTheEncoderStopped) {
  const uint32_t sizes[] = {0, 1, 5, 100, 4097, 32767};
  for (uint32_t channels = 1; channels <= 4; ++channels) {
    for (uint32_t size : sizes) {
      const Bytes inputs[] = {SkewedBytes(size, size + channels), RandomBytes(size, size),
                              Bytes(size, 0xC3)};
      for (const Bytes& input : inputs) {
        SCOPED_TRACE(::testing::Message() << channels << " channels, " << size << " bytes");
        const Encoded encoded = EncodeBetweenMarks(input, channels);
        EXPECT_EQ(RangeBlockBits(input.data(), size, channels), encoded.blockBits);
        BitStreamFixture stream(encoded.stream);
        ASSERT_TRUE(stream.Ready());
        ASSERT_EQ(stream.Reader().ReadBits(LEAD_BITS), LEAD);
        auto decoder = std::make_unique<RangeDecoder>(stream.Reader());
        Bytes output(size);
        ASSERT_TRUE(decoder->DecodeBlock(output.data(), size, channels));
        ASSERT_EQ(output, input);
        EXPECT_EQ(stream.Reader().ReadBits(MARKER_BITS), MARKER);
      }
    }
  }
}

TEST(RangeBlockTest, SkewedBytesTakeFewerBitsThanTheyHold) {
  const Bytes input = SkewedBytes(30000, 2);
  EXPECT_LT(RangeBlockBits(input.data(), 30000, 1), 30000u * 8 / 2);
}

// With fewer bytes than channels nothing is coded, yet the reader still takes
// its four start bytes before the raw ones.
TEST(RangeBlockTest, FewerBytesThanChannelsAreRawAfterTheStartBytes) {
  const Bytes input = {0xAB, 0xCD};
  EXPECT_EQ(RangeBlockBits(input.data(), 2, 3), 48u);
  BitWriter writer;
  for (uint8_t byte : {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD}) writer.WriteByte(byte);
  writer.WriteBits(MARKER, MARKER_BITS);
  BitStreamFixture stream(writer.Finish());
  ASSERT_TRUE(stream.Ready());
  RangeDecoder decoder(stream.Reader());
  Bytes output(2);
  ASSERT_TRUE(decoder.DecodeBlock(output.data(), 2, 3));
  EXPECT_EQ(output, input);
  EXPECT_EQ(stream.Reader().ReadBits(MARKER_BITS), MARKER);
}

// Three channels, 100 bytes: 0 to 98 coded, 99 raw as the block's last 8 bits.
TEST(RangeBlockTest, ByteAfterTheLastWholeGroupIsRaw) {
  const Bytes input = SkewedBytes(100, 6);
  Bytes changed = input;
  changed[99] ^= 0xFF;
  const Encoded first = EncodeBetweenMarks(input, 3);
  const Encoded second = EncodeBetweenMarks(changed, 3);
  ASSERT_EQ(first.blockBits, second.blockBits);
  BitStreamFixture a(first.stream), b(second.stream);
  ASSERT_TRUE(a.Ready() && b.Ready());
  const uint64_t coded = LEAD_BITS + first.blockBits - 8;
  for (uint64_t bit = 0; bit < coded; bit += 8) {
    const uint32_t n = uint32_t(std::min<uint64_t>(8, coded - bit));
    ASSERT_EQ(a.Reader().ReadBits(n), b.Reader().ReadBits(n)) << bit;
  }
  EXPECT_EQ(a.Reader().ReadBits(8), input[99]);
  EXPECT_EQ(b.Reader().ReadBits(8), changed[99]);
}

// Any stream, valid or not, must decode as the plain decoder does: same
// bytes, same failure point, same bits consumed; and a failing block writes
// nothing beyond the bytes it decoded. Every eighth stream codes bytes that
// do not compress, enough of them to take the reader past its refill point
// (16,352 bytes).
TEST(RangeBlockTest, AgreesWithThePlainDecoderOnAnyStream) {
  std::mt19937 generator(23);
  int failures = 0, successes = 0;
  for (int round = 0; round < 200; ++round) {
    const bool longStream = round % 8 == 0;
    const uint32_t channels = 1 + generator() % 4;
    const uint32_t n = longStream ? 20000 + generator() % 12768 : generator() % 3000;
    Bytes stream;
    if (round % 2) {
      stream = RandomBytes(n * 2 + 64, generator());
    } else {
      const Bytes data = longStream ? RandomBytes(n, generator()) : SkewedBytes(n, generator());
      stream = EncodeBetweenMarks(data, channels).stream;
      // A damaged stream soon holds an impossible value: a long one is
      // damaged only after the refill point.
      const size_t from = longStream ? stream.size() - 2000 : 4;
      stream[from + generator() % (stream.size() - from)] ^= uint8_t(1 + generator() % 255);
    }
    SCOPED_TRACE(::testing::Message() << "round " << round);
    BitStreamFixture actual(stream), expected(stream);
    ASSERT_TRUE(actual.Ready() && expected.Ready());
    constexpr uint8_t UNTOUCHED = 0xEE;
    Bytes output(n + 32, UNTOUCHED), reference(n, UNTOUCHED);
    auto decoder = std::make_unique<RangeDecoder>(actual.Reader());
    const bool valid = decoder->DecodeBlock(output.data() + 16, n, channels);
    const uint32_t produced = ReferenceDecode(expected.Reader(), reference.data(), n, channels);
    ASSERT_EQ(valid, produced == n);
    ASSERT_TRUE(std::equal(reference.begin(), reference.begin() + produced, output.begin() + 16));
    const size_t written = valid ? n : produced;
    const auto untouched = [](uint8_t b) { return b == UNTOUCHED; };
    EXPECT_TRUE(std::all_of(output.begin(), output.begin() + 16, untouched));
    EXPECT_TRUE(std::all_of(output.begin() + 16 + written, output.end(), untouched));
    EXPECT_EQ(actual.Reader().Window(), expected.Reader().Window());
    (valid ? successes : failures)++;
  }
  EXPECT_GT(failures, 10);
  EXPECT_GT(successes, 10);
}

// Start bytes FF FF FF FF: the first value is 0xFFFFFFFF / 0xFFFFFF = 256,
// beyond every model's total of 256.
TEST(RangeBlockTest, ImpossibleFirstValueFails) {
  BitStreamFixture stream(Bytes(64, 0xFF));
  ASSERT_TRUE(stream.Ready());
  RangeDecoder decoder(stream.Reader());
  Bytes output(10, 0x11);
  EXPECT_FALSE(decoder.DecodeBlock(output.data(), 10, 2));
  EXPECT_EQ(output, Bytes(10, 0x11));
}

// A range-coded block as the methods 1 to 4 stream carries it: the block
// filter's residuals coded, then filtered back after decoding.
TEST(RangeBlockTest, FilteredBlockRoundTrips) {
  struct Case {
    uint32_t initialKind, kind, filterChannels, coderChannels;
  };
  const Case cases[] = {{0, 0, 1, 1}, {3, 0, 2, 2}, {7, 0, 3, 4}, {1, 0, 4, 3}, {2, 1, 1, 2},
                        {6, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.initialKind << " " << c.kind << " " << c.filterChannels
                                    << " " << c.coderChannels);
    Bytes input(20001);
    for (size_t i = 0; i < input.size(); ++i) input[i] = uint8_t(i / 3 + (i % 7) * (i % 2));
    Bytes residuals = input;
    auto filter = std::make_unique<DeltaFilter>();
    filter->Reset(c.initialKind, c.kind, c.filterChannels);
    filter->Encode(residuals.data(), uint32_t(residuals.size()));
    const Encoded encoded = EncodeBetweenMarks(residuals, c.coderChannels);
    EXPECT_LT(encoded.blockBits, input.size() * 8 / 2);
    BitStreamFixture stream(encoded.stream);
    ASSERT_TRUE(stream.Ready());
    stream.Reader().Skip(LEAD_BITS);
    auto decoder = std::make_unique<RangeDecoder>(stream.Reader());
    Bytes output(input.size());
    ASSERT_TRUE(decoder->DecodeBlock(output.data(), uint32_t(output.size()), c.coderChannels));
    filter->Reset(c.initialKind, c.kind, c.filterChannels);
    filter->Apply(output.data(), uint32_t(output.size()));
    EXPECT_EQ(output, input);
    EXPECT_EQ(stream.Reader().ReadBits(MARKER_BITS), MARKER);
  }
}

}  // namespace
}  // namespace vzn
