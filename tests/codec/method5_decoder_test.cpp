// The method 5 decoder on hand-made streams: what the format fixes bit by
// bit, and what it does with data that no writer produces.
#include "unpack/method5_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "codec/method5_stream.h"
#include "unpack/byte_predictor.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::DecodeMethod5;
using testing::Method5Outcome;
using testing::Method5StreamWriter;

Method5Outcome Decode(Method5StreamWriter& stream, const Bytes& expected) {
  return DecodeMethod5(stream.Finish(), stream.CrcWith(expected), expected.size());
}

TEST(Method5DecoderTest, RawCountsOfZeroOrLessGiveNothing) {
  for (int32_t count : {0, -1, -70000, INT32_MIN}) {
    SCOPED_TRACE(count);
    Method5StreamWriter stream;
    stream.Record(count, count, 0, 1, 8);
    stream.Raw({1, 2, 3, 4});
    const Method5Outcome outcome = Decode(stream, {});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, Bytes());
  }
}

// The CRC covers the record: the same output under another record fails.
TEST(Method5DecoderTest, CrcCoversTheRecord) {
  Method5StreamWriter one, other;
  one.Record(3, 0, 0, 1, 16);
  other.Record(3, 0, 0, 2, 16);
  one.Raw({7, 8, 9});
  other.Raw({7, 8, 9});
  const Bytes expected = {7, 8, 9};
  EXPECT_NE(one.CrcWith(expected), other.CrcWith(expected));
  EXPECT_EQ(DecodeMethod5(one.Finish(), one.CrcWith(expected), 3).result, 0);
  const Method5Outcome outcome = DecodeMethod5(other.Finish(), one.CrcWith(expected), 3);
  EXPECT_EQ(outcome.result, RESULT_CHECKSUM_ERROR);
  EXPECT_EQ(outcome.output, expected);
}

// Kind 3 from a zero history: 5, then 3·5 + (-2) = 13. The section stops
// with 2 of its 6 bytes left; the raw section brings them.
TEST(Method5DecoderTest, SixteenBitSectionLeavesFewerThanFourBytes) {
  Method5StreamWriter stream;
  stream.Record(1, 2, 6, 1, 16);
  stream.Raw({0x99});
  stream.SampleBlock(2, 0);
  stream.Residuals(3, 0, {5, -2});
  stream.Raw({0xAB, 0xCD});
  const Bytes expected = {0x99, 5, 0, 13, 0, 0xAB, 0xCD};
  const Method5Outcome outcome = Decode(stream, expected);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// x by kind 0 from residuals 100, 20, -4: 100; 100 + 20 + 100/16 = 126;
// 126 - 4 + 20/16 = 123. y from -50, 0, 3: -50; -50 - 3 = -53; -53 + 3 = -50.
TEST(Method5DecoderTest, StereoModesJoinTheChannels) {
  struct Case {
    uint32_t mode;
    std::vector<int16_t> samples;  // interleaved
  };
  const Case cases[] = {
      {0, {100, -50, 126, -53, 123, -50}},
      {3, {100, -50, 126, -53, 123, -50}},
      {1, {0, -100, 10, -116, 12, -111}},
      {2, {50, -100, 68, -116, 67, -111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Method5StreamWriter stream;
    stream.Record(0, 0, 12, 2, 16);
    stream.SampleBlock(3, c.mode);
    stream.Residuals(0, 2, {100, 20, -4});
    stream.Residuals(0, 0, {-50, 0, 3});
    Bytes expected;
    for (int16_t sample : c.samples) {
      expected.push_back(uint8_t(sample));
      expected.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    const Method5Outcome outcome = Decode(stream, expected);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, expected);
  }
}

// 65,535 zeros with k = 15 give the largest residual that is accepted,
// 2^31 - 1, whose low 16 bits are all ones.
TEST(Method5DecoderTest, LongestAcceptedRiceQuotient) {
  Method5StreamWriter stream;
  stream.Record(0, 0, 4, 1, 16);
  stream.SampleBlock(2, 0);
  stream.Writer().WriteBits(3, 3);
  stream.Writer().WriteBits(15, 4);
  stream.Writer().WriteFlag(false);
  stream.Zeros(65535);
  stream.Writer().WriteBits(1, 1);
  stream.Writer().WriteBits(0x7FFF, 15);
  stream.Writer().WriteFlag(false);  // then a residual of 0
  stream.Writer().WriteBits(1, 1);
  stream.Writer().WriteBits(0, 15);
  // Kind 3: the second value is 3·(2^31 - 1) + 0, wrapped: 0x7FFFFFFD.
  const Bytes expected = {0xFF, 0xFF, 0xFD, 0xFF};
  const Method5Outcome outcome = Decode(stream, expected);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// A residual takes 2 + q + k bits. Around 32 of them, where a residual
// stops fitting one 32-bit look at the stream, and far beyond it. Blocks of
// one sample with kind 0 start each without residual memory, so the samples
// are the running sum of the residuals.
TEST(Method5DecoderTest, RiceCodesAroundThirtyTwoBits) {
  struct Code {
    uint32_t k;
    int32_t residual;
  };
  const Code codes[] = {
      {0, 30},   {0, -30},                        // q = 30: 32 bits
      {0, 31},   {0, -31},                        // q = 31: 33 bits
      {15, 15 << 15}, {15, -(15 << 15) - 0x7FFF},  // q = 15: 32 bits
      {15, 16 << 15}, {15, (16 << 15) + 0x7FFF},   // q = 16: 33 bits
      {7, 23 << 7 | 0x55}, {7, -(24 << 7 | 0x2A)},  // 32 and 33 bits
      {3, -(100 << 3 | 5)},                       // q beyond the window
      {0, 0},    {15, 1},  {1, 64 << 1 | 1},
  };
  // Repeated, each round after a residual of 0 with a k of its own (k + 2
  // bits), so that every code also meets the stream at other bit offsets.
  std::vector<Code> sequence;
  for (uint32_t round = 0; round < 6; ++round) {
    sequence.push_back({round, 0});
    sequence.insert(sequence.end(), std::begin(codes), std::end(codes));
  }
  Method5StreamWriter stream;
  // Two bytes more, so that the section goes on to the last block.
  stream.Record(0, 0, uint32_t(2 * sequence.size() + 2), 1, 16);
  Bytes expected;
  int32_t sum = 0;
  for (const Code& code : sequence) {
    stream.SampleBlock(1, 0);
    stream.Residuals(0, code.k, {code.residual});
    sum += code.residual;
    expected.push_back(uint8_t(sum));
    expected.push_back(uint8_t(uint32_t(sum) >> 8));
  }
  const Method5Outcome outcome = Decode(stream, expected);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// Without split the bytes of a block go to the two channels in turn, and a
// block header starts again with the first: after a block of 1,025 bytes the
// next byte goes to the first channel's predictor once more. Enough bytes
// per channel pass for the kind choice to show which predictor saw what.
TEST(Method5DecoderTest, BlockHeaderRestartsTheChannelTurn) {
  Bytes symbols(3000);
  for (size_t i = 0; i < symbols.size(); ++i) symbols[i] = uint8_t(i % 2 ? i / 2 * 5 : 3 + i % 7);
  Method5StreamWriter stream;
  stream.Record(0, 0, uint32_t(symbols.size()), 2, 8);
  const CodeLengths flat = Method5StreamWriter::FlatByteTable();
  stream.ByteBlock(1025, true, false, flat);
  stream.FlatSymbols(Bytes(symbols.begin(), symbols.begin() + 1025));
  stream.ByteBlock(uint32_t(symbols.size()) - 1025, true, false, flat);
  stream.FlatSymbols(Bytes(symbols.begin() + 1025, symbols.end()));

  // The format's rule, and the rule of a decoder that kept the turn going.
  auto decodeWith = [&](bool restart) {
    BytePredictor predictors[2];
    predictors[0].Reset(BytePredictor::MASK_TWO_CHANNELS);
    predictors[1].Reset(BytePredictor::MASK_TWO_CHANNELS);
    Bytes bytes;
    for (size_t i = 0; i < symbols.size(); ++i) {
      const size_t turn = restart && i >= 1025 ? i - 1025 : i;
      bytes.push_back(predictors[turn % 2].Decode(symbols[i]));
    }
    return bytes;
  };
  const Bytes expected = decodeWith(true);
  ASSERT_NE(expected, decodeWith(false));
  const Method5Outcome outcome = Decode(stream, expected);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// 8-bit blocks of odd lengths, whose ends fall before, on and after the
// predictors' choices of kind: the decoder predicts a run at a time, and must
// give what the predictors give byte by byte under the format's channel rule.
TEST(Method5DecoderTest, ByteBlocksOfAnyLengthAcrossChoicesOfKind) {
  struct Case {
    std::string name;
    uint8_t channels;
    bool split;
    std::vector<uint32_t> blocks;  // symbols per block; a pair with split
  };
  const Case cases[] = {
      {"one channel", 1, false, {1, 1023, 1, 1025, 2047, 77, 3001}},
      {"two channels", 2, false, {1025, 1, 511, 2000, 513, 3003}},
      {"two channels, split", 2, true, {1, 511, 512, 1000, 1537}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytePredictor predictors[2];
    const uint32_t mask = c.channels == 2 ? BytePredictor::MASK_TWO_CHANNELS : BytePredictor::MASK_ONE_CHANNEL;
    predictors[0].Reset(mask);
    predictors[1].Reset(mask);
    Bytes bytes, symbols;
    std::vector<bool> kindsSeen(BytePredictor::KIND_COUNT);
    for (uint32_t count : c.blocks) {
      const uint32_t blockBytes = c.split ? 2 * count : count;
      for (uint32_t j = 0; j < blockBytes; ++j) {
        // A tone whose pitch rises, with a little noise: the best kind changes.
        const size_t i = bytes.size();
        const double tone = std::sin(double(i) * (0.01 + double(i) * 2e-6));
        bytes.push_back(uint8_t(128 + std::lround(90 * tone) + int(i * 2654435761u >> 30)));
        BytePredictor& predictor = predictors[c.channels == 2 ? j % 2 : 0];
        symbols.push_back(predictor.Encode(bytes.back()));
        kindsSeen[predictor.Kind()] = true;
      }
    }
    EXPECT_GE(std::count(kindsSeen.begin(), kindsSeen.end(), true), 2);  // the kind does change
    Method5StreamWriter stream;
    stream.Record(0, 0, uint32_t(bytes.size()), c.channels, 8);
    const CodeLengths flat = Method5StreamWriter::FlatByteTable();
    size_t at = 0;
    for (uint32_t count : c.blocks) {
      const uint32_t blockBytes = c.split ? 2 * count : count;
      stream.ByteBlock(count, c.channels == 2, c.split, flat, flat);
      stream.FlatSymbols(Bytes(symbols.begin() + at, symbols.begin() + at + blockBytes));
      at += blockBytes;
    }
    const Method5Outcome outcome = Decode(stream, bytes);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, bytes);
  }
}

// A damaged record may ask for gigabytes of raw bytes from a stream of a few
// dozen: the section ends once the stream has run dry, not after copying
// stale words for the whole count.
TEST(Method5DecoderTest, RawSectionEndsWhenTheStreamRunsDry) {
  Method5StreamWriter stream;
  stream.Record(0, 1 << 30, 0, 1, 16);
  const Method5Outcome outcome = DecodeMethod5(stream.Finish(), stream.CrcWith({}), uint64_t(1) << 30);
  EXPECT_EQ(outcome.result, RESULT_CHECKSUM_ERROR);
  EXPECT_LT(outcome.output.size(), size_t(1) << 20);
}

// What no writer produces ends the section with 9964; what was decoded
// before goes out, the trailing raw bytes (4 here) do not. With the CRC of what came
// out the code stays 9964; with any other the CRC check turns it into 9962.
TEST(Method5DecoderTest, BadDataEndsTheSection) {
  const CodeLengths flat = Method5StreamWriter::FlatByteTable();
  const Bytes goodSamples = {5, 0, 13, 0};  // kind 3 from residuals 5, -2
  struct Case {
    std::string name;
    uint32_t channels, bits, sampleBytes;
    void (*write)(Method5StreamWriter&);
    Bytes produced;
  };
  const Case cases[] = {
      {"block length above 384", 1, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(3, 0, {5, -2});
         s.SampleBlock(385, 0);
       },
       goodSamples},
      {"block length 0", 2, 16, 2000, [](Method5StreamWriter& s) { s.SampleBlock(0, 1); }, {}},
      {"residual kind 5", 1, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(3, 0, {5, -2});
         s.SampleBlock(2, 0);
         s.Residuals(5, 0, {1, 1});
       },
       goodSamples},
      {"residual kind 6", 1, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(6, 0, {1, 1});
       },
       {}},
      {"residual kind 7 in the second channel", 2, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(0, 0, {1, 1});
         s.Residuals(7, 0, {1, 1});
       },
       {}},
      {"one channel: a block beyond the count", 1, 16, 8,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(3, 0, {5, -2});
         s.SampleBlock(3, 0);
       },
       goodSamples},
      {"two channels: a block beyond the count", 2, 16, 8,
       [](Method5StreamWriter& s) { s.SampleBlock(3, 0); }, {}},
      {"Rice quotient at the limit", 1, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(3, 0, {5, -2});
         s.SampleBlock(2, 0);
         s.Writer().WriteBits(3, 3);
         s.Writer().WriteBits(0, 4);
         s.Writer().WriteFlag(false);
         s.Zeros(65536);
         s.Writer().WriteBits(1, 1);
       },
       goodSamples},
      {"Rice quotient beyond the stream", 1, 16, 2000,
       [](Method5StreamWriter& s) {
         s.SampleBlock(2, 0);
         s.Residuals(3, 0, {5, -2});
         s.SampleBlock(2, 0);
         s.Writer().WriteBits(3, 3);
         s.Writer().WriteBits(0, 4);
         s.Writer().WriteFlag(false);
       },
       goodSamples},
      {"8-bit block of no symbols", 1, 8, 100,
       [](Method5StreamWriter& s) {
         s.ByteBlock(3, false, false, Method5StreamWriter::FlatByteTable());
         s.FlatSymbols({1, 2, 3});
         s.ByteBlock(0, false, false, Method5StreamWriter::FlatByteTable());
       },
       {1, 2, 3}},
      {"symbol 256 in table A", 2, 8, 100,
       [](Method5StreamWriter& s) {
         CodeLengths lengths = Method5StreamWriter::FlatByteTable();
         lengths[255] = lengths[256] = 9;
         s.ByteBlock(3, true, false, lengths);
       },
       {}},
      {"symbol 257 in table B", 2, 8, 100,
       [](Method5StreamWriter& s) {
         CodeLengths lengths = Method5StreamWriter::FlatByteTable();
         lengths[255] = lengths[257] = 9;
         s.ByteBlock(3, true, true, Method5StreamWriter::FlatByteTable(), lengths);
       },
       {}},
      {"split with an odd count", 2, 8, 3,
       [](Method5StreamWriter& s) {
         s.ByteBlock(2, true, true, Method5StreamWriter::FlatByteTable(),
                     Method5StreamWriter::FlatByteTable());
         s.FlatSymbols({4, 9, 6, 8});
       },
       {4, 9}},
      {"a record that promises more than the entry holds", 1, 16, 6000,
       [](Method5StreamWriter& s) { s.SampleBlock(2, 0); }, {}},
      {"table that does not build", 1, 8, 100,
       [](Method5StreamWriter& s) {
         s.Writer().WriteBits(5, 14);
         for (int i = 0; i < 19; ++i) s.Writer().WriteBits(0, 4);  // all lengths 0
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Method5StreamWriter stream;
    stream.Record(0, 4, c.sampleBytes, uint8_t(c.channels), uint8_t(c.bits));
    c.write(stream);
    const Bytes packed = stream.Finish();
    const Method5Outcome outcome = DecodeMethod5(packed, stream.CrcWith(c.produced), 5000);
    EXPECT_EQ(outcome.result, RESULT_INVALID_DATA);
    EXPECT_EQ(outcome.output, c.produced);
    EXPECT_EQ(DecodeMethod5(packed, stream.CrcWith(c.produced) ^ 1, 5000).result, RESULT_CHECKSUM_ERROR);
  }
}

}  // namespace
}  // namespace vzn
