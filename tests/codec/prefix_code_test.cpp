/*
 * Checks Huffman code construction and three ways of storing code lengths by feeding the encoder's
 * output to the decoder's reader and tables. Counts go through LimitedCodeLengths to become
 * lengths, which are judged by their Kraft sum and, for small alphabets, against an exhaustive
 * search. The round trips write lengths or symbols with a BitWriter, compare the bit count with
 * the predicted cost, append a marker, then read everything back in the same order. One reader
 * carries its position through all those reads, so a step that takes a wrong number of bits makes
 * the marker check fail.
 */
#include "pack/encode/prefix_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "codec/bit_stream_fixture.h"
#include "pack/encode/bit_writer.h"
#include "unpack/huffman_table.h"

namespace vzn {
namespace {

using testing::BitStreamFixture;
using testing::StreamOfBits;
using Counts = std::vector<uint32_t>;

// Written after the data under test: reading it back proves that the reader
// took exactly the bits that the writer wrote.
constexpr uint32_t kMarker = 0x2B5;
// 0x2B5 is 693, between 512 and 1023, so it fills the ten bits exactly; a new marker must still
// fit this width.
constexpr uint32_t kMarkerBits = 10;

// An alphabet size with the longest code length allowed for it.
struct Alphabet {
  uint32_t symbols;
  uint32_t bits;
};
// The decoders' tables: pre-code, length, distance, byte and main tables.
constexpr Alphabet kAlphabets[] = {{19, 7}, {25, 15}, {56, 15}, {258, 15}, {310, 15}};

// Skewed counts with unused symbols, some of them in long stretches.
Counts RandomCounts(uint32_t symbols, std::mt19937& random) {
  Counts counts(symbols);
  // About a third of the counts are zero. The shift of 1 to 31 spreads the others over many
  // magnitudes: a shift of 31 leaves 1 or 2, a shift of 1 can reach 2^31, which still fits in 32
  // bits.
  for (uint32_t& count : counts)
    count = random() % 3 == 0 ? 0 : 1 + uint32_t(random() >> (1 + random() % 31));
  // Each stretch clears up to 159 counts, clipped at the end of the alphabet. With 19 symbols this
  // can leave fewer than two in use, so callers also exercise that case.
  for (int stretch = 0; stretch < 2; ++stretch) {
    const uint32_t start = uint32_t(random() % symbols);
    const uint32_t end = std::min(symbols, start + uint32_t(random() % 160));
    std::fill(counts.begin() + start, counts.begin() + end, 0);
  }
  return counts;
}

// The Kraft sum scaled by 2^bits: exactly 2^bits for a complete code.
uint64_t ScaledKraftSum(const CodeLengths& lengths, uint32_t bits) {
  uint64_t sum = 0;
  for (uint8_t length : lengths) {
    // Length 0 means no code and adds nothing. Lengths 1, 2, 2 with bits = 2 add 2 + 1 + 1 = 4 =
    // 2^2, a complete code. The shift needs bits to be no smaller than the longest length.
    if (length != 0) sum += uint64_t(1) << (bits - length);
  }
  return sum;
}

// The size check comes first because the loop indexes both vectors together; when it fails it
// leaves only this helper, and the calling test goes on. Only symbols with a count must have a
// code; a length on an unused symbol is not reported by itself.
void ExpectCompleteWithin(const CodeLengths& lengths, const Counts& counts, uint32_t maxBits) {
  ASSERT_EQ(lengths.size(), counts.size());
  EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), maxBits);
  EXPECT_EQ(ScaledKraftSum(lengths, maxBits), uint64_t(1) << maxBits);
  for (size_t symbol = 0; symbol < counts.size(); ++symbol) {
    if (counts[symbol] != 0) {
      EXPECT_NE(lengths[symbol], 0) << "symbol " << symbol;
    }
  }
}

// Every complete code of the used symbols with lengths 1..maxBits.
uint64_t BruteForceOptimum(const Counts& used, uint32_t maxBits) {
  uint64_t best = UINT64_MAX;
  // The lengths act as the digits of a counter, each running from 1 to maxBits, so the work is
  // maxBits^n: at most 4^7 = 16384 rounds for the test below.
  std::vector<uint32_t> lengths(used.size(), 1);
  while (true) {
    uint64_t kraft = 0, cost = 0;
    for (size_t i = 0; i < used.size(); ++i) {
      kraft += uint64_t(1) << (maxBits - lengths[i]);
      cost += uint64_t(used[i]) * lengths[i];
    }
    // Sets that are not complete are passed over. UINT64_MAX survives only if no complete code
    // exists, as with a single symbol.
    if (kraft == uint64_t(1) << maxBits) best = std::min(best, cost);
    // Advances the counter: digits at maxBits go back to 1 and the next one is raised. For two
    // symbols and maxBits 2 the order is (1,1), (2,1), (1,2), (2,2); a carry past the last digit
    // ends the search.
    size_t i = 0;
    while (i < lengths.size() && lengths[i] == maxBits) lengths[i++] = 1;
    if (i == lengths.size()) return best;
    ++lengths[i];
  }
}

TEST(PrefixCodeTest, LimitedLengthsAreOptimalForTheLimit) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const uint32_t maxBits = 2 + random() % 3;
    // Keeps the alphabet at or below 2^maxBits symbols, so that a code exists: 2 to 4 symbols for
    // 2 bits, 2 to 7 for 3 or 4 bits.
    const uint32_t symbols = 2 + random() % std::min(6u, (1u << maxBits) - 1);
    Counts counts(symbols), used;
    for (uint32_t& count : counts) {
      count = random() % 4 == 0 ? 0 : 1 + random() % 100;
      if (count != 0) used.push_back(count);
    }
    // The search covers used symbols alone and finds no complete code for fewer than two.
    if (used.size() < 2) continue;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const CodeLengths lengths = LimitedCodeLengths(counts, maxBits);
    ExpectCompleteWithin(lengths, counts, maxBits);
    // Costs are compared, not lengths, because optimal codes can differ: counts 1, 1, 2, 2 cost 12
    // bits with lengths 2, 2, 2, 2 and also with 3, 3, 2, 1.
    EXPECT_EQ(CodedBits(counts, lengths), BruteForceOptimum(used, maxBits));
  }
}

// Fibonacci counts make the deepest unlimited code: one more bit per symbol.
TEST(PrefixCodeTest, LimitsSkewedCounts) {
  for (const Alphabet& alphabet : {Alphabet{40, 15}, Alphabet{19, 7}}) {
    SCOPED_TRACE(alphabet.symbols);
    Counts counts(alphabet.symbols);
    counts[0] = counts[1] = 1;
    for (size_t i = 2; i < counts.size(); ++i) counts[i] = counts[i - 1] + counts[i - 2];
    // For 19 symbols the deepest code has 18 bits, so 31 does not bind. For 40 it would have 39
    // and is cut to 31, still above 15, so the assertion below proves that the real limit has work
    // to do.
    const CodeLengths unlimited = LimitedCodeLengths(counts, 31);
    ASSERT_GT(*std::max_element(unlimited.begin(), unlimited.end()), alphabet.bits);
    const CodeLengths lengths = LimitedCodeLengths(counts, alphabet.bits);
    ExpectCompleteWithin(lengths, counts, alphabet.bits);
    // A tighter limit only removes choices, so it can never lower the cost.
    EXPECT_GE(CodedBits(counts, lengths), CodedBits(counts, unlimited));
    HuffmanTable table;
    ASSERT_TRUE(table.Create(alphabet.symbols, alphabet.bits));
    // The decoder's table takes the lengths between Create and Build.
    std::copy(lengths.begin(), lengths.end(), table.Lengths());
    EXPECT_TRUE(table.Build());
  }
}

struct FewSymbolsCase {
  uint32_t symbols;
  std::vector<uint32_t> used;
  std::vector<uint32_t> coded;  // the two symbols of length 1
};

TEST(PrefixCodeTest, GivesTwoCodesWhenFewerThanTwoSymbolsOccur) {
  const FewSymbolsCase cases[] = {
      {19, {}, {0, 1}},  {310, {}, {0, 1}},      {19, {0}, {0, 1}},
      {19, {7}, {0, 7}}, {310, {309}, {0, 309}}, {310, {3, 200}, {3, 200}},
  };
  for (const FewSymbolsCase& c : cases) {
    Counts counts(c.symbols);
    for (uint32_t symbol : c.used) counts[symbol] = 1000;
    const uint32_t bits = c.symbols == 19 ? 7 : 15;
    const CodeLengths lengths = LimitedCodeLengths(counts, bits);
    // All other lengths stay 0, so comparing whole vectors also catches a code given to a third
    // symbol.
    CodeLengths expected(c.symbols);
    for (uint32_t symbol : c.coded) expected[symbol] = 1;
    EXPECT_EQ(lengths, expected);
  }
}

TEST(PrefixCodeTest, RejectsWhatNoCodeCanGive) {
  // The first call has one count of 5, hence an alphabet too small for two codes. The second has
  // nine used symbols, but 3 bits give only eight codes. The later calls pass a length of 16, one
  // above the longest that the round trips use.
  EXPECT_THROW(LimitedCodeLengths({5}, 7), std::invalid_argument);
  EXPECT_THROW(LimitedCodeLengths(Counts(9, 1), 3), std::invalid_argument);
  BitWriter writer;
  EXPECT_THROW(WritePlainLengths(writer, {1, 16}), std::invalid_argument);
  EXPECT_THROW(WriteDeltaLengths(writer, {1, 16}), std::invalid_argument);
  PrecodedLengths precoded;
  EXPECT_THROW(precoded.Add({16, 1}), std::invalid_argument);
}

// Deflate's example: F=00, A=010 ... E=110, G=1110, H=1111.
TEST(PrefixCodeTest, EncodesCanonically) {
  const PrefixEncoder encoder({3, 3, 3, 3, 3, 2, 4, 4});
  BitWriter writer;
  // Symbol 5 (F) goes first because its two-bit code is the lowest; the expected stream then lists
  // the codes in ascending order.
  for (uint32_t symbol : {5, 0, 1, 2, 3, 4, 6, 7}) encoder.Put(writer, symbol);
  EXPECT_EQ(writer.Finish(), StreamOfBits("00 010 011 100 101 110 1110 1111"));
}

// Lengths with the run edges of the pre-coded form: zeros around the limits
// of 17 and 18, repeats around the limit of 16.
std::vector<CodeLengths> RunEdgeLengths() {
  std::vector<CodeLengths> sets;
  for (uint32_t zeros : {1, 2, 3, 10, 11, 138, 139, 140, 141, 276, 277, 300}) {
    CodeLengths lengths(zeros + 2, 0);
    // The ones at both ends keep the run at exactly this many zeros and form a complete code by
    // themselves: 1/2 + 1/2.
    lengths.front() = lengths.back() = 1;
    sets.push_back(lengths);
  }
  for (uint32_t repeats : {2, 3, 4, 6, 7, 8, 9, 12, 13}) {
    CodeLengths lengths(repeats, 9);
    // The 1 and four 2s alone sum to 1/2 + 4/4, more than a code can hold. These sets are
    // therefore never complete and test that lengths come back even when the reader returns false.
    lengths.insert(lengths.end(), {1, 0, 0, 0, 2, 2, 2, 2});
    sets.push_back(lengths);
  }
  return sets;
}

std::vector<CodeLengths> RandomLengths(const Alphabet& alphabet, int sets, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<CodeLengths> lengths;
  for (int i = 0; i < sets; ++i) {
    lengths.push_back(LimitedCodeLengths(RandomCounts(alphabet.symbols, random), alphabet.bits));
  }
  return lengths;
}

// Reads a table of these lengths with `read` from the stream, then the marker.
template <class Read>
void ExpectReadsBack(BitReader& reader, const CodeLengths& lengths, Read read) {
  HuffmanTable table;
  ASSERT_TRUE(table.Create(uint32_t(lengths.size()), 15));
  // The table is sized by the lengths, not the alphabet, since the run edge sets have sizes of
  // their own. The scale of 15 suits every set, as no length is greater.
  const bool complete = ScaledKraftSum(lengths, 15) == 1u << 15;
  EXPECT_EQ(read(table, reader), complete);
  EXPECT_EQ(CodeLengths(table.Lengths(), table.Lengths() + table.Count()), lengths);
}

void ExpectMarker(BitReader& reader) { EXPECT_EQ(reader.ReadBits(kMarkerBits), kMarker); }

std::vector<CodeLengths> RoundTripSets(const Alphabet& alphabet) {
  // The symbol count doubles as the seed, so each alphabet gets its own sets, the same on every
  // run.
  std::vector<CodeLengths> sets = RandomLengths(alphabet, 20, alphabet.symbols);
  const std::vector<CodeLengths> edges = RunEdgeLengths();
  sets.insert(sets.end(), edges.begin(), edges.end());
  return sets;
}

TEST(PrefixCodeTest, PlainLengthsRoundTrip) {
  for (const Alphabet& alphabet : kAlphabets) {
    for (const CodeLengths& lengths : RoundTripSets(alphabet)) {
      BitWriter writer;
      WritePlainLengths(writer, lengths);
      // Four bits per length, so 19 lengths take 76 bits. The count is checked before the marker
      // adds its ten.
      EXPECT_EQ(writer.BitCount(), 4 * lengths.size());
      writer.WriteBits(kMarker, kMarkerBits);
      BitStreamFixture stream(writer.Finish());
      ASSERT_TRUE(stream.Ready());
      ExpectReadsBack(stream.Reader(), lengths, ReadPlainLengths);
      ExpectMarker(stream.Reader());
    }
  }
}

TEST(PrefixCodeTest, DeltaLengthsRoundTrip) {
  for (const Alphabet& alphabet : kAlphabets) {
    for (const CodeLengths& lengths : RoundTripSets(alphabet)) {
      BitWriter writer;
      WriteDeltaLengths(writer, lengths);
      EXPECT_EQ(writer.BitCount(), DeltaLengthsCost(lengths));
      writer.WriteBits(kMarker, kMarkerBits);
      BitStreamFixture stream(writer.Finish());
      ASSERT_TRUE(stream.Ready());
      ExpectReadsBack(stream.Reader(), lengths, ReadDeltaLengths);
      ExpectMarker(stream.Reader());
    }
  }
}

// Several tables behind one pre-code, as a block header sends them.
TEST(PrefixCodeTest, PrecodedLengthsRoundTrip) {
  for (const Alphabet& alphabet : kAlphabets) {
    const std::vector<CodeLengths> sets = RoundTripSets(alphabet);
    // Takes whole groups of three only: 20 random and 21 edge sets make 41, of which 39 are used.
    for (size_t first = 0; first + 2 < sets.size(); first += 3) {
      PrecodedLengths precoded;
      // All three tables are added before the pre-code is written, and WriteTable then picks them
      // by the order of adding.
      for (size_t i = first; i < first + 3; ++i) precoded.Add(sets[i]);
      BitWriter writer;
      precoded.WritePrecode(writer);
      for (size_t i = 0; i < 3; ++i) precoded.WriteTable(writer, i);
      EXPECT_EQ(writer.BitCount(), precoded.CostBits());
      writer.WriteBits(kMarker, kMarkerBits);
      BitStreamFixture stream(writer.Finish());
      ASSERT_TRUE(stream.Ready());
      HuffmanTable precode;
      ASSERT_TRUE(precode.Create(PrecodedLengths::PRECODE_SYMBOLS, PrecodedLengths::PRECODE_BITS));
      // The pre-code's own lengths are stored in the plain form and must be read first, because
      // the three tables are decoded through it.
      ASSERT_TRUE(ReadPlainLengths(precode, stream.Reader()));
      for (size_t i = first; i < first + 3; ++i) {
        ExpectReadsBack(stream.Reader(), sets[i], [&](HuffmanTable& table, BitReader& reader) {
          return ReadPrecodedLengths(precode, table, reader);
        });
      }
      ExpectMarker(stream.Reader());
    }
  }
}

// Long enough that the reader refills its buffer several times.
TEST(PrefixCodeTest, SymbolStreamsRoundTrip) {
  std::mt19937 random(3);
  for (const Alphabet& alphabet : kAlphabets) {
    SCOPED_TRACE(alphabet.symbols);
    std::geometric_distribution<uint32_t> skewed(4.0 / alphabet.symbols);
    std::vector<uint32_t> symbols(60000);
    Counts counts(alphabet.symbols);
    for (uint32_t& symbol : symbols) {
      // The distribution has no upper end, so its tail is folded into the last symbol.
      symbol = std::min(skewed(random), alphabet.symbols - 1);
      ++counts[symbol];
    }
    const PrefixEncoder encoder(LimitedCodeLengths(counts, alphabet.bits));
    BitWriter writer;
    for (uint32_t symbol : symbols) encoder.Put(writer, symbol);
    EXPECT_EQ(writer.BitCount(), CodedBits(counts, encoder.Lengths()));
    writer.WriteBits(kMarker, kMarkerBits);

    HuffmanTable table;
    ASSERT_TRUE(table.Create(alphabet.symbols, alphabet.bits));
    std::copy(encoder.Lengths().begin(), encoder.Lengths().end(), table.Lengths());
    ASSERT_TRUE(table.Build());
    BitStreamFixture stream(writer.Finish());
    ASSERT_TRUE(stream.Ready());
    for (size_t i = 0; i < symbols.size(); ++i) {
      // Stops at the first mismatch, since a code of the wrong length would shift all symbols
      // after it.
      ASSERT_EQ(table.Decode(stream.Reader()), symbols[i]) << "symbol " << i;
    }
    ExpectMarker(stream.Reader());
  }
}

}  // namespace
}  // namespace vzn
