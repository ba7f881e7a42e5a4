// What the methods 1 to 4 encoder writes, the real unpack step reads back:
// every header form and block kind, both filters, window wraps, solid runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/lz_stream_writer.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_entry_filters.h"
#include "pack/encode/worker_pool.h"
#include "unpack/lz_match_copy.h"
#include "unpack/lz_symbols.h"

namespace vzn {
namespace {

using testing::DecodeLzRun;
using testing::LzEntry;
using testing::LzOutcome;
using testing::UnpackHarness;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCode32K = 0;
constexpr uint32_t kCode4M = 7;

// Deterministic pseudo-random numbers (xorshift), the same on every system.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t Below(uint32_t bound) { return Next() % bound; }

 private:
  uint32_t state_;
};

Bytes RandomBytes(size_t size, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = uint8_t(noise.Next() >> 24);
  return bytes;
}

// Words from a small vocabulary: repeats at every distance, many literals.
Bytes Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the",     "archive", "installer", "window", "of",   "and",
                                       "entry",   "stream",  "decoder",   "block",  "to",   "a",
                                       "license", "GNU",     "software",  "free",   "copy", "may"};
  Noise noise(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[noise.Below(sizeof kWords / sizeof kWords[0])];
    text += noise.Below(12) == 0 ? ".\n" : " ";
  }
  return Bytes(text.begin(), text.begin() + long(size));
}

// Code-like bytes with x86 calls (0xE8 and a relative operand) to a few
// functions: the call filter turns the operands into repeated absolute ones.
Bytes CallsToFewTargets(size_t size, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes(size);
  const uint32_t targets[] = {0x1000, 0x2400, 0x8000, 0x9100};
  for (size_t i = 0; i < size;) {
    if (noise.Below(4) == 0 && i + 5 <= size) {
      const uint32_t relative = targets[noise.Below(4)] - uint32_t(i);
      bytes[i] = 0xE8;
      for (int k = 0; k < 4; ++k) bytes[i + 1 + k] = uint8_t(relative >> (8 * k));
      i += 5;
    } else {
      bytes[i++] = uint8_t(0x40 + noise.Below(16));
    }
  }
  return bytes;
}

// 16-bit stereo samples: two slow waves with a little noise.
Bytes StereoSamples(size_t frames, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes;
  for (size_t i = 0; i < frames; ++i) {
    const int left = int(9000 * std::sin(double(i) * 0.013)) + int(noise.Below(33)) - 16;
    const int right = int(7000 * std::sin(double(i) * 0.021 + 1.0)) + int(noise.Below(33)) - 16;
    for (int sample : {left, right}) {
      bytes.push_back(uint8_t(sample));
      bytes.push_back(uint8_t(uint32_t(sample) >> 8));
    }
  }
  return bytes;
}

// Records that repeat with small changes: repeated distances and symbol 256.
Bytes Records(size_t count, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes;
  for (size_t i = 0; i < count; ++i) {
    const std::string record = "id=" + std::to_string(noise.Below(100)) + ";name=record;flags=0x00ff;\n";
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Encoded {
  LzEntryOutput output;
  LzEntry entry;
};

Encoded EncodeEntry(LzEncoder& encoder, const Bytes& plain, uint32_t dictionaryCode,
                    const LzEntryRequest& request = {}) {
  Encoded encoded;
  encoded.output = encoder.Encode(plain.data(), plain.size(), request);
  encoded.entry =
      LzEntry{encoded.output.packed,           dictionaryCode, request.solid,
              encoded.output.filterHeaderFlag, plain.size(),   testing::CrcOf(plain, plain.size())};
  return encoded;
}

// Decodes a run of entries and expects each one back.
void ExpectRunDecodes(const std::vector<Encoded>& run, const std::vector<Bytes>& plains) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  std::vector<LzEntry> entries;
  for (const Encoded& encoded : run) entries.push_back(encoded.entry);
  const std::vector<LzOutcome> outcomes = DecodeLzRun(harness, entries);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(outcomes[i].result, 0);
    ASSERT_EQ(outcomes[i].output.size(), plains[i].size());
    EXPECT_TRUE(outcomes[i].output == plains[i])
        << "first difference at byte "
        << std::mismatch(outcomes[i].output.begin(), outcomes[i].output.end(), plains[i].begin()).first -
               outcomes[i].output.begin();
  }
}

Encoded RoundTrip(const LzSettings& settings, const Bytes& plain, const LzEntryRequest& request = {}) {
  LzEncoder encoder(settings);
  Encoded encoded = EncodeEntry(encoder, plain, settings.dictionaryCode, request);
  ExpectRunDecodes({encoded}, {plain});
  return encoded;
}

uint64_t CountOf(const LzEntryOutput& output, uint32_t first, uint32_t last) {
  uint64_t count = 0;
  for (uint32_t symbol = first; symbol <= last; ++symbol) count += output.symbolCounts[symbol];
  return count;
}

LzSettings Settings(int level, uint32_t dictionaryCode = kCode4M) {
  LzSettings settings;
  settings.level = level;
  settings.dictionaryCode = dictionaryCode;
  return settings;
}

const Bytes& MixedData() {
  static const Bytes mixed = Concat({Text(60000, 1), RandomBytes(5000, 2), CallsToFewTargets(30000, 3),
                                     Records(800, 4), StereoSamples(8000, 5), Bytes(3000, 0)});
  return mixed;
}

TEST(LzRoundTripTest, EveryLevelDecodesAndCompresses) {
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Encoded encoded = RoundTrip(Settings(level), MixedData());
    EXPECT_LT(encoded.output.packed.size(), MixedData().size() * 6 / 10);
  }
}

// Each level parses in its own way (one hashed candidate, hash rows with
// lazy steps, trees with optimal parsing): every one on the inputs that
// reach the edges of a parse.
TEST(LzRoundTripTest, EveryLevelOnEveryKindOfInput) {
  Bytes incompressibleThenRepeated = RandomBytes(70000, 30);
  incompressibleThenRepeated.insert(incompressibleThenRepeated.end(), incompressibleThenRepeated.begin(),
                                    incompressibleThenRepeated.begin() + 20000);
  const struct {
    const char* name;
    Bytes data;
    uint32_t code;
  } inputs[] = {
      {"one byte", {0x41}, kCode4M},
      {"five bytes", {1, 2, 3, 1, 2}, kCode4M},
      {"a short run", Bytes(9, 7), kCode4M},
      {"incompressible", RandomBytes(100000, 31), kCode4M},
      {"incompressible, then repeated", incompressibleThenRepeated, kCode4M},
      {"a long run", Bytes(300000, 0xAB), kCode4M},
      {"text", Text(80000, 32), kCode4M},
      {"executable-like", CallsToFewTargets(60000, 33), kCode4M},
      {"records", Records(2000, 34), kCode4M},
      {"larger than the window", Concat({Text(50000, 35), RandomBytes(20000, 36), Text(50000, 35)}), kCode32K},
  };
  for (int level = 1; level <= 9; ++level) {
    for (const auto& input : inputs) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + input.name);
      RoundTrip(Settings(level, input.code), input.data);
    }
  }
}

TEST(LzRoundTripTest, HigherLevelsAreSmaller) {
  const size_t fast = RoundTrip(Settings(1), MixedData()).output.packed.size();
  const size_t normal = RoundTrip(Settings(6), MixedData()).output.packed.size();
  const size_t best = RoundTrip(Settings(9), MixedData()).output.packed.size();
  EXPECT_LT(normal, fast);
  EXPECT_LT(best, normal);
}

TEST(LzRoundTripTest, EachForcedHeaderFormIsTheOnlyOneWritten) {
  const struct {
    LzSettings::HeaderForm form;
    size_t index;
  } cases[] = {{LzSettings::HeaderForm::TwoTables, 0},
               {LzSettings::HeaderForm::Precoded, 1},
               {LzSettings::HeaderForm::DeltaLengths, 2}};
  const Bytes inputs[] = {Text(40000, 7), RandomBytes(3000, 8), CallsToFewTargets(20000, 9)};
  for (const auto& c : cases) {
    for (const Bytes& input : inputs) {
      SCOPED_TRACE("form " + std::to_string(c.index) + ", size " + std::to_string(input.size()));
      LzSettings settings = Settings(5);
      settings.headerForm = c.form;
      settings.blocks = LzSettings::Blocks::PrefixOnly;
      const LzEntryOutput output = RoundTrip(settings, input).output;
      EXPECT_GT(output.headerForms[c.index], 0u);
      EXPECT_EQ(output.headerForms[0] + output.headerForms[1] + output.headerForms[2],
                output.headerForms[c.index]);
    }
  }
}

TEST(LzRoundTripTest, RangeOnlyWritesNoPrefixBlocks) {
  for (const Bytes& input : {StereoSamples(20000, 10), Text(50000, 11), RandomBytes(40000, 12)}) {
    LzSettings settings = Settings(6);
    settings.blocks = LzSettings::Blocks::RangeOnly;
    const LzEntryOutput output = RoundTrip(settings, input).output;
    EXPECT_GE(output.rangeBlocks, input.size() / 32767);
    EXPECT_EQ(CountOf(output, 0, lz::MAIN_SYMBOLS - 1), 0u);
    EXPECT_EQ(output.headerForms[0] + output.headerForms[1] + output.headerForms[2], 0u);
  }
}

// Range-coded entries cut short or overwritten with garbage end with the
// result codes that they always had (the checksum's verdict stands over an
// impossible value; a lost last byte reads as the zero it was).
TEST(LzRoundTripTest, DamagedRangeCodedEntriesKeepTheirResultCodes) {
  LzSettings settings = Settings(6);
  settings.blocks = LzSettings::Blocks::RangeOnly;
  const Bytes plain = Concat({Text(30000, 21), StereoSamples(10000, 22)});
  LzEncoder encoder(settings);
  const Encoded encoded = EncodeEntry(encoder, plain, kCode4M);
  const size_t size = encoded.entry.packed.size();
  struct Case {
    const char* name;
    size_t keep;            // packed bytes kept
    size_t garbageFrom;     // bytes from here on replaced, up to keep
    int fill;               // by this byte, or by noise when negative
    int32_t result;
  };
  const Case cases[] = {
      {"whole", size, size, -1, 0},
      {"cut at a tenth", size / 10, size, -1, RESULT_CHECKSUM_ERROR},
      {"cut at half", size / 2, size, -1, RESULT_CHECKSUM_ERROR},
      {"last byte missing", size - 1, size, -1, 0},
      {"garbage from a third", size, size / 3, -1, RESULT_CHECKSUM_ERROR},
      {"garbage after the first block header", size, 4, -1, RESULT_CHECKSUM_ERROR},
      {"ones after the first block header", size, 4, 0xFF, RESULT_CHECKSUM_ERROR},
      {"ones from a third", size, size / 3, 0xFF, RESULT_CHECKSUM_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LzEntry entry = encoded.entry;
    entry.packed.resize(c.keep);
    Noise noise(23);
    for (size_t i = c.garbageFrom; i < c.keep; ++i) {
      entry.packed[i] = uint8_t(c.fill < 0 ? noise.Below(256) : uint32_t(c.fill));
    }
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    EXPECT_EQ(DecodeLzRun(harness, {entry})[0].result, c.result);
  }
}

// Range-coded blocks decode slowly: the levels up to the default leave them
// out, the size-first levels use them where they pay.
TEST(LzRoundTripTest, SampledDataGetsRangeBlocksAtSizeFirstLevels) {
  const Bytes samples = StereoSamples(60000, 13);
  EXPECT_EQ(RoundTrip(Settings(6), samples).output.rangeBlocks, 0u);
  const LzEntryOutput automatic = RoundTrip(Settings(7), samples).output;
  EXPECT_GT(automatic.rangeBlocks, 0u);
  LzSettings prefixOnly = Settings(7);
  prefixOnly.blocks = LzSettings::Blocks::PrefixOnly;
  const LzEntryOutput prefix = RoundTrip(prefixOnly, samples).output;
  EXPECT_EQ(prefix.rangeBlocks, 0u);
  EXPECT_LT(automatic.packed.size(), prefix.packed.size());
}

TEST(LzRoundTripTest, CallFilterMakesCodeSmaller) {
  const Bytes code = CallsToFewTargets(200000, 14);
  LzEntryRequest withCalls;
  withCalls.callFilter = true;
  const Encoded filtered = RoundTrip(Settings(6), code, withCalls);
  EXPECT_TRUE(filtered.output.callFilter);
  EXPECT_NE(filtered.output.filterHeaderFlag, 0);
  const Encoded plain = RoundTrip(Settings(6), code);
  EXPECT_FALSE(plain.output.callFilter);
  EXPECT_EQ(plain.output.filterHeaderFlag, 0);
  EXPECT_LT(filtered.output.packed.size(), plain.output.packed.size() * 8 / 10);
}

TEST(LzRoundTripTest, OperandWithoutStoredFormDropsTheCallFilter) {
  // At offset p, the operand size - p has no stored form.
  Bytes code = CallsToFewTargets(4096, 15);
  const uint32_t p = 1000;
  code[p] = 0xE8;
  const uint32_t operand = uint32_t(code.size()) - p;
  for (int k = 0; k < 4; ++k) code[p + 1 + k] = uint8_t(operand >> (8 * k));
  LzEntryRequest request;
  request.callFilter = true;
  const Encoded encoded = RoundTrip(Settings(4), code, request);
  EXPECT_FALSE(encoded.output.callFilter);
}

TEST(LzRoundTripTest, EntryFilterKindsAndChannels) {
  const Bytes samples = Concat({Bytes(44, 0x52), StereoSamples(30000, 16)});
  const EntryFilterSettings filters[] = {{0, 1, 44}, {0, 2, 44}, {0, 3, 44}, {0, 4, 44}, {1, 1, 44}, {1, 1, 0}};
  for (const EntryFilterSettings& filter : filters) {
    SCOPED_TRACE("kind " + std::to_string(filter.kind) + ", channels " + std::to_string(filter.channels));
    LzEntryRequest request;
    request.entryFilter = filter;
    const Encoded encoded = RoundTrip(Settings(5, kCode32K), samples, request);
    EXPECT_NE(encoded.output.filterHeaderFlag, 0);
  }
}

TEST(LzRoundTripTest, BothFiltersAcrossWindowWraps) {
  // A 32 KiB window and 200 KiB: seven chunks, each filtered on its own.
  const Bytes data = Concat({CallsToFewTargets(100000, 17), StereoSamples(25000, 18)});
  LzEntryRequest request;
  request.callFilter = true;
  request.entryFilter = EntryFilterSettings{1, 1, 100000};
  for (LzSettings::Blocks blocks : {LzSettings::Blocks::Auto, LzSettings::Blocks::RangeOnly}) {
    LzSettings settings = Settings(6, kCode32K);
    settings.blocks = blocks;
    const Encoded encoded = RoundTrip(settings, data, request);
    EXPECT_TRUE(encoded.output.callFilter);
  }
}

TEST(LzRoundTripTest, DataLargerThanTheWindow) {
  const Bytes data = Concat({Text(120000, 19), RandomBytes(30000, 20), Text(50000, 19)});
  for (int level : {1, 6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    RoundTrip(Settings(level, kCode32K), data);
  }
}

// After a first lap of random bytes, short copies from close behind, each
// followed by a copy from almost a window back: the bytes just past a
// match's end are then read by the next match, and must be final.
Bytes EchoesFromAWindowBack(uint32_t windowSize, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes = RandomBytes(windowSize, seed);
  while (bytes.size() < 2 * size_t(windowSize)) {
    for (uint32_t i = 0; i < 8; ++i) bytes.push_back(bytes[bytes.size() - 100]);
    const uint32_t distance = windowSize - 1 - noise.Below(2 * lz_copy::WORD_BYTES);
    for (uint32_t i = 0; i < 24; ++i) bytes.push_back(bytes[bytes.size() - distance]);
    for (uint32_t i = 0; i < 4; ++i) bytes.push_back(uint8_t(noise.Next()));
  }
  return bytes;
}

TEST(LzRoundTripTest, MatchesFromAlmostAWindowBack) {
  for (int level : {1, 6}) {
    SCOPED_TRACE("level " + std::to_string(level));
    RoundTrip(Settings(level, kCode32K), EchoesFromAWindowBack(32768, 43));
  }
}

// Entries that end at every byte up to 64 before and after the end of the
// window's first and second lap: the batch that reaches the window's end,
// and matches that may overrun their end only in the first lap.
TEST(LzRoundTripTest, EntriesEndingAroundTheWindowEnd) {
  const uint32_t windowSize = 32768;
  const Bytes data = Concat({Text(windowSize, 41), CallsToFewTargets(windowSize + 64, 42)});
  for (uint32_t lap : {1u, 2u}) {
    for (int32_t offset = -64; offset <= 64; ++offset) {
      SCOPED_TRACE(::testing::Message() << "lap " << lap << " offset " << offset);
      const size_t size = size_t(int64_t(lap * windowSize) + offset);
      RoundTrip(Settings(6, kCode32K), Bytes(data.begin(), data.begin() + int64_t(size)));
    }
  }
}

// Short copies from far back, some at the distance of the copy before:
// the lengths that the stream makes longer at long distances.
Bytes FarShortCopies(uint32_t seed) {
  Noise noise(seed);
  Bytes bytes = RandomBytes(600000, seed);
  uint32_t distance = 0;
  for (int copy = 0; copy < 3000; ++copy) {
    if (noise.Below(3) != 0) distance = 10000 + noise.Below(580000);
    const size_t from = bytes.size() - distance;
    for (uint32_t i = 0, length = 3 + noise.Below(8); i < length; ++i) bytes.push_back(bytes[from + i]);
    for (uint32_t i = 0, gap = 1 + noise.Below(2); i < gap; ++i) bytes.push_back(uint8_t(noise.Next()));
  }
  return bytes;
}

TEST(LzRoundTripTest, ShortMatchesAtLongDistances) {
  const uint32_t kCode1M = 5;
  const Bytes data = FarShortCopies(28);
  for (int level : {6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Encoded encoded = RoundTrip(Settings(level, kCode1M), data);
    EXPECT_GT(CountOf(encoded.output, lz::SYMBOL_FIRST_HISTORY, lz::SYMBOL_FIRST_SHORT2 - 1), 0u);
    EXPECT_GT(CountOf(encoded.output, lz::SYMBOL_FIRST_CLASS, lz::SYMBOL_LONG_LENGTH - 1), 0u);
  }
}

TEST(LzRoundTripTest, RepeatedDistancesAtTheLengthBoundaries) {
  // Runs at one distance, each cut by a changed byte: the runs after the
  // first are coded with the distance history, whose lengths grow from
  // 16,384 and from 262,144 on.
  const uint32_t kCode1M = 5;
  for (uint32_t distance : {16383u, 16384u, 262143u, 262144u}) {
    SCOPED_TRACE("distance " + std::to_string(distance));
    Noise noise(distance);
    Bytes data = RandomBytes(distance, distance);
    for (int run = 0; run < 20; ++run) {
      for (uint32_t i = 0, length = 2 + noise.Below(40); i < length; ++i)
        data.push_back(data[data.size() - distance]);
      data.push_back(uint8_t(noise.Next()));
    }
    for (int level : {3, 9}) {
      const Encoded encoded = RoundTrip(Settings(level, kCode1M), data);
      EXPECT_GT(CountOf(encoded.output, lz::SYMBOL_REPEAT_LAST, lz::SYMBOL_FIRST_SHORT2 - 1), 0u);
    }
  }
}

TEST(LzRoundTripTest, SolidEntriesReferToEarlierOnes) {
  const Bytes first = Concat({Text(30000, 21), RandomBytes(20000, 22)});
  Bytes second = first;
  second[100] ^= 0x55;
  const Bytes third = Concat({RandomBytes(20000, 22), Text(5000, 23)});
  for (int level : {2, 6, 8}) {
    for (uint32_t code : {kCode32K, kCode4M}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", code " + std::to_string(code));
      LzEncoder encoder(Settings(level, code));
      LzEntryRequest solid;
      solid.solid = true;
      std::vector<Encoded> run;
      run.push_back(EncodeEntry(encoder, first, code));
      run.push_back(EncodeEntry(encoder, second, code, solid));
      run.push_back(EncodeEntry(encoder, third, code, solid));
      ExpectRunDecodes(run, {first, second, third});
      if (code == kCode4M) {
        EXPECT_LT(run[1].output.packed.size(), 1000u);
        EXPECT_LT(run[2].output.packed.size(), 10000u);
      }
    }
  }
}

// Blocks of random bytes, each repeated with a few bytes changed: long
// matches, so that even big inputs parse quickly.
Bytes VariedRepeats(size_t size, uint32_t seed) {
  Noise noise(seed);
  Bytes bytes;
  Bytes block = RandomBytes(4096, seed);
  while (bytes.size() < size) {
    if (noise.Below(64) == 0) block = RandomBytes(4096, noise.Next());
    block[noise.Below(4096)] = uint8_t(noise.Next());
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  bytes.resize(size);
  return bytes;
}

TEST(LzRoundTripTest, EntryBiggerThanTheSearchBuffer) {
  // More than the encoder holds at once: it takes the entry in pieces that
  // end on chunk boundaries and slides its buffer along; the call filter
  // runs over every chunk of the 32 KiB window.
  const Bytes data = Concat({VariedRepeats(40u << 20, 26), CallsToFewTargets(100000, 27)});
  LzEntryRequest request;
  request.callFilter = true;
  const Encoded encoded = RoundTrip(Settings(1, kCode32K), data, request);
  EXPECT_TRUE(encoded.output.callFilter);
  EXPECT_LT(encoded.output.packed.size(), data.size() / 20);
}

// Pieces of 64 KiB behind a 32 KiB window: a run of a few hundred KiB
// crosses many piece boundaries, some inside entries, some at their ends.
// However many threads parse the pieces, the streams are the same.
TEST(LzRoundTripTest, PiecesGiveTheSameStreamsOnAnyNumberOfThreads) {
  const std::vector<Bytes> plains = {Concat({Text(100000, 30), CallsToFewTargets(40000, 31)}), Records(900, 32),
                                     Bytes(size_t{1} << 16, 0x20), RandomBytes(70000, 33), Text(120000, 34)};
  for (int level : {3, 7}) {
    for (bool solid : {true, false}) {
      SCOPED_TRACE("level " + std::to_string(level) + (solid ? ", solid" : ""));
      LzSettings settings = Settings(level, kCode32K);
      settings.pieceBytes = size_t{1} << 16;
      std::vector<std::vector<Encoded>> byThreads;
      for (unsigned threads : {1u, 2u, 8u}) {
        WorkerPool pool(threads);
        LzEncoder encoder(settings, &pool);
        std::vector<Encoded> run;
        for (size_t i = 0; i < plains.size(); ++i) {
          LzEntryRequest request;
          request.callFilter = true;
          request.solid = solid && i != 0;
          encoder.Submit(plains[i].data(), plains[i].size(), request);
        }
        for (size_t i = 0; i < plains.size(); ++i) {
          run.push_back({encoder.Take(), {}});
          run.back().entry = LzEntry{run.back().output.packed, kCode32K, solid && i != 0,
                                     run.back().output.filterHeaderFlag, plains[i].size(),
                                     testing::CrcOf(plains[i], plains[i].size())};
        }
        byThreads.push_back(std::move(run));
      }
      ExpectRunDecodes(byThreads[0], plains);
      for (size_t t = 1; t < byThreads.size(); ++t) {
        for (size_t i = 0; i < plains.size(); ++i) {
          EXPECT_TRUE(byThreads[t][i].output.packed == byThreads[0][i].output.packed)
              << "entry " << i << " differs with pool " << t;
        }
      }
    }
  }
}

// An entry given in steps (Begin, Append in pieces of odd sizes, its packed
// bytes taken as they are written) makes the stream that Submit makes of it
// whole: pieces of 64 KiB behind a 32 KiB window are crossed inside appended
// pieces and at their ends, the filters go on across them, and the call
// filter's check, learnt piece by piece, decides as Submit does.
TEST(LzRoundTripTest, EntriesGivenInPiecesGiveTheSameStreams) {
  Bytes uncallable = CallsToFewTargets(50000, 35);
  uncallable[1000] = 0xE8;  // an operand that has no stored form
  const uint32_t operand = uint32_t(uncallable.size()) - 1000;
  for (int k = 0; k < 4; ++k) uncallable[1001 + k] = uint8_t(operand >> (8 * k));
  const std::vector<Bytes> plains = {Concat({Text(100000, 30), CallsToFewTargets(140000, 31)}), uncallable,
                                     Records(900, 32), StereoSamples(40000, 36), Text(200000, 34)};
  const size_t appendSizes[] = {1, 10007, (size_t{1} << 16) + 3, 32768};
  for (bool solid : {true, false}) {
    SCOPED_TRACE(solid ? "solid" : "entry by entry");
    LzSettings settings = Settings(6, kCode32K);
    settings.pieceBytes = size_t{1} << 16;
    WorkerPool pool(2);
    LzEncoder whole(settings, &pool), stepwise(settings, &pool);
    for (size_t i = 0; i < plains.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const Bytes& plain = plains[i];
      LzEntryRequest request;
      request.callFilter = true;
      request.solid = solid && i != 0;
      if (i == 3) request.entryFilter = EntryFilterSettings{1, 1, 7};
      const LzEntryOutput expected = whole.Encode(plain.data(), plain.size(), request);
      if (i < 2) {
        EXPECT_EQ(expected.callFilter, i == 0);
      }

      lz::CallFilterCheck check = stepwise.StartCallFilterCheck(plain.size(), request.solid);
      for (size_t done = 0, step = 0; done < plain.size(); ++step) {
        const size_t count = std::min(appendSizes[step % 4], plain.size() - done);
        check.Add(plain.data() + done, count);
        done += count;
      }
      request.callFilter = check.Fits();
      stepwise.Begin(plain.size(), request);
      Bytes packed;
      for (size_t done = 0, step = 0; done < plain.size(); ++step) {
        const size_t count = std::min(appendSizes[step % 4], plain.size() - done);
        stepwise.Append(plain.data() + done, count);
        done += count;
        const Bytes written = stepwise.TakeWritten();
        packed.insert(packed.end(), written.begin(), written.end());
      }
      const LzEntryOutput rest = stepwise.Take();
      packed.insert(packed.end(), rest.packed.begin(), rest.packed.end());
      EXPECT_EQ(rest.callFilter, expected.callFilter);
      EXPECT_EQ(rest.filterHeaderFlag, expected.filterHeaderFlag);
      EXPECT_TRUE(packed == expected.packed);
    }
  }
}

TEST(LzRoundTripTest, ManySmallSolidEntries) {
  LzEncoder encoder(Settings(9));
  LzEntryRequest solid;
  solid.solid = true;
  std::vector<Encoded> run;
  std::vector<Bytes> plains;
  for (uint32_t i = 0; i < 40; ++i) {
    plains.push_back(Concat({Records(3 + i % 5, i), Text(i * 7, i)}));
    run.push_back(EncodeEntry(encoder, plains.back(), kCode4M, i == 0 ? LzEntryRequest{} : solid));
  }
  ExpectRunDecodes(run, plains);
}

TEST(LzRoundTripTest, TinyEntries) {
  const Bytes inputs[] = {{}, {0x41}, {0xE8, 1, 2}};
  for (const Bytes& input : inputs) {
    for (bool filters : {false, true}) {
      SCOPED_TRACE(std::to_string(input.size()) + (filters ? " with filters" : ""));
      LzEntryRequest request;
      request.callFilter = filters;
      if (filters) request.entryFilter = EntryFilterSettings{0, 2, 0};
      const Encoded encoded = RoundTrip(Settings(6), input, request);
      if (input.empty() && !filters) {
        EXPECT_TRUE(encoded.output.packed.empty());
      }
    }
  }
}

TEST(LzRoundTripTest, EverySymbolGroupOccurs) {
  LzEncoder encoder(Settings(9));
  const Bytes inputs[] = {MixedData(), Records(3000, 24), Bytes(100000, 0x20), Text(100000, 25)};
  std::vector<uint64_t> counts(lz::MAIN_SYMBOLS);
  for (const Bytes& input : inputs) {
    const Encoded encoded = EncodeEntry(encoder, input, kCode4M);
    ExpectRunDecodes({encoded}, {input});
    for (uint32_t s = 0; s < lz::MAIN_SYMBOLS; ++s) counts[s] += encoded.output.symbolCounts[s];
  }
  const struct {
    uint32_t first, last;
  } groups[] = {{0, 255}, {256, 256}, {257, 260}, {261, 268}, {269, 283}, {284, 307}, {308, 308}};
  for (const auto& group : groups) {
    uint64_t count = 0;
    for (uint32_t s = group.first; s <= group.last; ++s) count += counts[s];
    EXPECT_GT(count, 0u) << "symbols " << group.first << "-" << group.last;
  }
  EXPECT_EQ(counts[lz::SYMBOL_UNDEFINED], 0u);
}

}  // namespace
}  // namespace vzn
