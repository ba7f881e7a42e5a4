// Method 5 round trips: what the encoder writes, the unpack step reads back
// with the encoder's CRC.
#include "pack/encode/method5_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/method5_stream.h"
#include "crypto/test_bytes.h"
#include "pack/encode/wav_format.h"

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::DecodeMethod5;
using testing::Method5Outcome;

enum class Signal { TONE, SILENCE, NOISE, SQUARE, CLIPPED };

// Two tones with a little hiss; the second channel follows the first
// closely, as in recordings. A full-scale square jumps between the extremes,
// the channels in opposite phase; a clipped tone is a loud tone cut at full
// scale. 16-bit little-endian or 8-bit unsigned frames.
Bytes Samples(Signal signal, uint32_t frames, uint32_t channels, uint32_t bits, uint32_t seed) {
  if (signal == Signal::NOISE) return testing_bytes::RandomBytes(frames * channels * bits / 8, seed);
  std::mt19937 random(seed);
  Bytes bytes;
  const double scale = bits == 16 ? 9000 : 50;
  const int hiss = bits == 16 ? 3 : 1;
  for (uint32_t i = 0; i < frames; ++i) {
    const double tone = std::sin(i * 0.0627) + 0.4 * std::sin(i * 0.1913 + 1);
    const double top = bits == 16 ? 32767 : 127;
    for (uint32_t channel = 0; channel < channels; ++channel) {
      double level = 0;
      if (signal == Signal::TONE || signal == Signal::CLIPPED) {
        level = scale * (channel == 0 ? tone : 0.8 * tone + 0.1 * std::sin(i * 0.011)) +
                int(random() % (2 * hiss + 1)) - hiss;
      }
      if (signal == Signal::CLIPPED) level = std::max(-top - 1, std::min(top, 5 * level));
      if (signal == Signal::SQUARE) level = (i / 7 + channel) % 2 ? top : -top - 1;
      if (bits == 16) {
        const int16_t sample = int16_t(std::lround(level));
        bytes.push_back(uint8_t(sample));
        bytes.push_back(uint8_t(uint16_t(sample) >> 8));
      } else {
        bytes.push_back(uint8_t(128 + std::lround(level)));
      }
    }
  }
  return bytes;
}

struct File {
  Bytes bytes;
  PcmLayout layout;
};

// A header and a tail of raw bytes around the samples.
File FileAround(const Bytes& samples, uint32_t channels, uint32_t bits, uint32_t leading = 44,
                uint32_t trailing = 9) {
  File file;
  file.bytes = testing_bytes::RandomBytes(leading, 1);
  file.bytes.insert(file.bytes.end(), samples.begin(), samples.end());
  const Bytes tail = testing_bytes::RandomBytes(trailing, 2);
  file.bytes.insert(file.bytes.end(), tail.begin(), tail.end());
  file.layout = {leading, uint32_t(samples.size()), trailing, uint8_t(channels), uint8_t(bits)};
  return file;
}

Method5Output Encode(const File& file, const Method5Options& options = {}) {
  return EncodeMethod5(file.bytes.data(), file.bytes.size(), file.layout, options);
}

void ExpectRoundTrip(const File& file, const Method5Options& options) {
  const Method5Output packed = Encode(file, options);
  const Method5Outcome outcome = DecodeMethod5(packed.packed, packed.crc, file.bytes.size());
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(outcome.output == file.bytes) << "output of " << outcome.output.size() << " bytes";
}

Method5Options Split(bool split, std::optional<uint32_t> blockBytes = std::nullopt) {
  Method5Options options;
  options.split = split;
  options.byteBlockLength = blockBytes;
  return options;
}

Method5Options Kind(uint32_t kind) {
  Method5Options options;
  options.residualKind = kind;
  return options;
}

Method5Options Mode(uint32_t mode) {
  Method5Options options;
  options.stereoMode = mode;
  return options;
}

Method5Options Length(uint32_t length) {
  Method5Options options;
  options.blockLength = length;
  return options;
}

struct Case {
  std::string name;
  Signal signal;
  uint32_t channels, bits;
  uint32_t sampleBytes;  // need not be whole frames
  Method5Options options;
};

TEST(Method5Test, EightBitRoundTrips) {
  const Case cases[] = {
      {"mono tone over several blocks", Signal::TONE, 1, 8, 100000, {}},
      {"mono silence", Signal::SILENCE, 1, 8, 5000, {}},
      {"mono noise", Signal::NOISE, 1, 8, 40000, {}},
      {"mono, one byte", Signal::TONE, 1, 8, 1, {}},
      {"mono, short blocks", Signal::TONE, 1, 8, 5000, Split(false, 77)},
      {"stereo tone", Signal::TONE, 2, 8, 100000, {}},
      {"stereo split", Signal::TONE, 2, 8, 40000, Split(true)},
      {"stereo without split", Signal::TONE, 2, 8, 40000, Split(false)},
      {"stereo noise", Signal::NOISE, 2, 8, 40000, {}},
      {"stereo silence, split", Signal::SILENCE, 2, 8, 3000, Split(true)},
      // Headers after an odd number of bytes: the next byte goes to the
      // first channel again.
      {"stereo, odd blocks without split", Signal::TONE, 2, 8, 9000, Split(false, 1001)},
      {"stereo, odd count, split", Signal::TONE, 2, 8, 30001, Split(true)},
      {"stereo, split blocks of one pair", Signal::TONE, 2, 8, 501, Split(true, 2)},
      {"mono full-scale square", Signal::SQUARE, 1, 8, 5000, {}},
      {"stereo full-scale square", Signal::SQUARE, 2, 8, 5001, {}},
      {"stereo clipped tone", Signal::CLIPPED, 2, 8, 20000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes samples = Samples(c.signal, c.sampleBytes / c.channels + 1, c.channels, 8, 4);
    ExpectRoundTrip(FileAround(Bytes(samples.begin(), samples.begin() + c.sampleBytes), c.channels, 8),
                    c.options);
  }
}

TEST(Method5Test, SixteenBitRoundTrips) {
  std::vector<Case> cases = {
      {"mono tone", Signal::TONE, 1, 16, 100000, {}},
      {"mono noise", Signal::NOISE, 1, 16, 20000, {}},
      {"mono silence", Signal::SILENCE, 1, 16, 4000, {}},
      {"mono, blocks of one sample", Signal::TONE, 1, 16, 1000, Length(1)},
      {"mono, one sample after full blocks", Signal::TONE, 1, 16, 2 * 385, {}},
      {"mono, odd count", Signal::TONE, 1, 16, 3001, {}},
      {"mono, two bytes", Signal::TONE, 1, 16, 2, {}},
      {"stereo tone", Signal::TONE, 2, 16, 100000, {}},
      {"stereo noise", Signal::NOISE, 2, 16, 20000, {}},
      {"stereo silence", Signal::SILENCE, 2, 16, 4000, {}},
      {"stereo, short blocks", Signal::TONE, 2, 16, 20000, Length(100)},
      {"stereo, blocks of one frame", Signal::TONE, 2, 16, 400, Length(1)},
      {"stereo, blocks of 383", Signal::TONE, 2, 16, 20000, Length(383)},
      // The half frame after the last block travels raw.
      {"stereo, remainder of 2 bytes", Signal::TONE, 2, 16, 4 * 1000 + 2, {}},
      {"stereo, remainder of 3 bytes", Signal::TONE, 2, 16, 4 * 1000 + 3, {}},
      // Residuals far beyond 16 bits, and the stereo mode changing between
      // blocks whose channels jump from one extreme to the other.
      {"mono full-scale square", Signal::SQUARE, 1, 16, 20000, {}},
      {"stereo full-scale square", Signal::SQUARE, 2, 16, 20000, {}},
      {"mono clipped tone", Signal::CLIPPED, 1, 16, 20001, {}},
      {"stereo clipped tone", Signal::CLIPPED, 2, 16, 40000, {}},
      {"mono, shorter than a block", Signal::TONE, 1, 16, 2 * 100 + 1, {}},
      {"stereo, shorter than a block", Signal::NOISE, 2, 16, 4 * 383, {}},
      {"stereo, one frame", Signal::SQUARE, 2, 16, 4, {}},
  };
  for (uint32_t kind = 0; kind < 5; ++kind) {
    cases.push_back({"mono, kind " + std::to_string(kind), Signal::TONE, 1, 16, 20000, Kind(kind)});
    cases.push_back({"stereo, kind " + std::to_string(kind), Signal::TONE, 2, 16, 20000, Kind(kind)});
  }
  for (uint32_t mode = 0; mode < 4; ++mode) {
    cases.push_back({"stereo, mode " + std::to_string(mode), Signal::TONE, 2, 16, 20000, Mode(mode)});
    cases.push_back({"stereo noise, mode " + std::to_string(mode), Signal::NOISE, 2, 16, 4000, Mode(mode)});
    cases.push_back({"stereo square, mode " + std::to_string(mode), Signal::SQUARE, 2, 16, 4000, Mode(mode)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes samples = Samples(c.signal, c.sampleBytes / (2 * c.channels) + 1, c.channels, 16, 6);
    ExpectRoundTrip(FileAround(Bytes(samples.begin(), samples.begin() + c.sampleBytes), c.channels, 16),
                    c.options);
  }
}

TEST(Method5Test, RawPartsOfAnySize) {
  const Bytes samples = Samples(Signal::TONE, 3000, 2, 16, 8);
  for (uint32_t leading : {0u, 1u, 44u, 40000u}) {
    for (uint32_t trailing : {0u, 3u, 36865u}) {
      SCOPED_TRACE(::testing::Message() << leading << " " << trailing);
      ExpectRoundTrip(FileAround(samples, 2, 16, leading, trailing), {});
    }
  }
  ExpectRoundTrip(FileAround({}, 1, 8, 100, 5), {});
}

// The same output under another record has another CRC; each stream passes
// only with its own.
TEST(Method5Test, CrcCoversTheRecord) {
  const Bytes samples = Samples(Signal::TONE, 1000, 1, 16, 8);
  File file = FileAround(samples, 1, 16, 44, 10);
  File shifted = file;
  shifted.layout.leadingRaw -= 2;
  shifted.layout.sampleBytes += 2;
  const Method5Output one = Encode(file);
  const Method5Output other = Encode(shifted);
  EXPECT_NE(one.crc, other.crc);
  EXPECT_EQ(DecodeMethod5(other.packed, other.crc, file.bytes.size()).result, 0);
  const Method5Outcome outcome = DecodeMethod5(other.packed, one.crc, file.bytes.size());
  EXPECT_EQ(outcome.result, RESULT_CHECKSUM_ERROR);
  EXPECT_EQ(outcome.output, file.bytes);
}

// Each block takes the cheapest of the predictor kinds with the smallest
// residuals (the bits follow their sums closely), and the byte predictors do
// not depend on the split, so a choice per block is no worse than one forced
// choice for all.
TEST(Method5Test, ChoicesAreNoWorseThanForcedOnes) {
  const File mono = FileAround(Samples(Signal::TONE, 30000, 1, 16, 3), 1, 16);
  const size_t chosen = Encode(mono).packed.size();
  for (uint32_t kind = 0; kind < 5; ++kind) {
    EXPECT_LE(chosen, Encode(mono, Kind(kind)).packed.size()) << "kind " << kind;
  }
  const File bytes = FileAround(Samples(Signal::TONE, 50000, 2, 8, 3), 2, 8);
  const size_t chosenSplit = Encode(bytes).packed.size();
  EXPECT_LE(chosenSplit, Encode(bytes, Split(true)).packed.size());
  EXPECT_LE(chosenSplit, Encode(bytes, Split(false)).packed.size());
}

// A smooth signal packs well below its size: the coder exploits prediction.
TEST(Method5Test, TonesPackSmall) {
  for (uint32_t bits : {8u, 16u}) {
    SCOPED_TRACE(bits);
    const File file = FileAround(Samples(Signal::TONE, 50000, 2, bits, 3), 2, bits);
    EXPECT_LT(Encode(file).packed.size(), file.bytes.size() / 2);
  }
}

// The samples of a WAV file go through the method, the headers around them
// raw; a truncated data chunk leaves its half frame to the raw tail.
TEST(Method5Test, WavFilesRoundTrip) {
  for (uint32_t cut : {0u, 2u}) {
    SCOPED_TRACE(cut);
    const Bytes samples = Samples(Signal::TONE, 5000, 2, 16, 1);
    Bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a',
                 0x40, 0x4E, 0, 0};
    wav.insert(wav.end(), samples.begin(), samples.end() - cut);
    File file;
    file.bytes = wav;
    ASSERT_TRUE(FindWavLayout(wav.data(), wav.size(), &file.layout));
    EXPECT_EQ(file.layout.trailingRaw, cut == 0 ? 0u : 2u);
    ExpectRoundTrip(file, {});
  }
}

TEST(Method5Test, RefusesLayoutsAndSettingsOutOfRange) {
  const File file = FileAround(Samples(Signal::TONE, 100, 2, 16, 3), 2, 16);
  File uncovered = file;
  uncovered.layout.trailingRaw += 1;
  File threeChannels = file;
  threeChannels.layout.channels = 3;
  File twelveBits = file;
  twelveBits.layout.bitsPerSample = 12;
  for (const File* bad : {&uncovered, &threeChannels, &twelveBits}) {
    EXPECT_THROW(Encode(*bad), std::invalid_argument);
  }
  EXPECT_THROW(Encode(file, Kind(5)), std::invalid_argument);
  EXPECT_THROW(Encode(file, Mode(4)), std::invalid_argument);
  EXPECT_THROW(Encode(file, Length(0)), std::invalid_argument);
  EXPECT_THROW(Encode(file, Length(385)), std::invalid_argument);
  EXPECT_THROW(Encode(file, Split(true, 16384)), std::invalid_argument);
}

}  // namespace
}  // namespace vzn
