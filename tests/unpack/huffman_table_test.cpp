/*
 * Checks Huffman tables from the code lengths they are given to the symbols they decode, over bit
 * streams written as text of 0s and 1s. A table is created with a symbol count and a bit limit,
 * its lengths are filled in directly or read from a stream in plain, pre-coded or delta form, and
 * Build must then succeed before Decode is used. Several checks end by reading a fixed marker,
 * because right values alone do not show that the right number of bits was consumed. Long random
 * codes are checked against a separate canonical assignment kept as text.
 */
#include "unpack/huffman_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/bit_stream_fixture.h"

namespace vzn {
namespace {

using testing::BitStreamFixture;
using testing::StreamOfBits;
using Lengths = std::vector<uint32_t>;

// Read after a table's lengths: proves that the reader took exactly their bits.
const char* const kMarker = "1011";
// The marker read most significant bit first. A reader one bit early sees x101 and one a bit late
// sees 011x, so neither can give 0xB.
constexpr uint32_t kMarkerValue = 0xB;

// Writes the low count bits, most significant first: BitsOf(5, 4) gives "0101".
std::string BitsOf(uint32_t value, uint32_t count) {
  std::string text;
  // The test comes before the decrement, so the unsigned index runs from count - 1 down to 0 and a
  // count of 0 gives an empty text.
  for (uint32_t bit = count; bit-- > 0;) text += (value >> bit & 1) ? '1' : '0';
  return text;
}

// The first list is taken by value, so appending leaves the caller's list alone. In the calls,
// Lengths(13, 4) is thirteen fours, while a braced {7, 7} lists the elements themselves.
Lengths Concat(Lengths a, const Lengths& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Create has to come first, since it sets the symbol count that the copied lengths must match.
// Build is left to the caller, who may expect it to fail.
bool CreateWith(HuffmanTable& table, uint32_t bits, const Lengths& lengths) {
  if (!table.Create(uint32_t(lengths.size()), bits)) return false;
  std::copy(lengths.begin(), lengths.end(), table.Lengths());
  return true;
}

Lengths LengthsOf(const HuffmanTable& table) {
  return Lengths(table.Lengths(), table.Lengths() + table.Count());
}

// The refused sizes are tried before the valid one on the same object, so a refusal must not stop
// a later Create.
TEST(HuffmanTableTest, CreateRejectsSizesTheLookupCannotHold) {
  HuffmanTable table;
  EXPECT_FALSE(table.Create(19, 0));
  EXPECT_FALSE(table.Create(19, 16));
  EXPECT_FALSE(table.Create(0, 7));
  EXPECT_TRUE(table.Create(310, 15));
  EXPECT_EQ(table.Count(), 310u);
  EXPECT_EQ(table.Bits(), 15u);
}

// The index in lengths is the symbol, and a length of 0 means the symbol has no code. The limit on
// code length is bits, which can refuse lengths that would otherwise form a complete code.
struct BuildCase {
  const char* name;
  uint32_t bits;
  Lengths lengths;
  bool accepted;
};

// A code is complete when the sum of 2^-length over its used symbols is exactly 1: {1, 2, 0} gives
// 3/4 and {1, 1, 1} gives 3/2, so both fail. One to six with {7, 8, 8} does sum to 1 and fails
// only because 8 exceeds the table's 7 bits. In {17, 1, 1} the two ones are complete by
// themselves, so the 17 must be refused, not skipped.
TEST(HuffmanTableTest, BuildAcceptsOnlyCompleteCodesThatFit) {
  const Lengths oneToSix = {1, 2, 3, 4, 5, 6};
  const Lengths oneToFourteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const BuildCase cases[] = {
      {"all zero", 7, {0, 0, 0, 0}, false},
      {"two of length 1", 15, {0, 1, 0, 1}, true},
      {"single symbol of length 1", 15, {0, 1, 0}, false},
      {"incomplete", 7, {1, 2, 0}, false},
      {"over-full", 7, {1, 1, 1}, false},
      {"complete down to the table's bits", 7, Concat(oneToSix, {7, 7}), true},
      {"over-full by one code of the longest length", 7, Concat(oneToSix, {7, 7, 7}), false},
      {"length 8 in the 7-bit pre-code", 7, Concat(oneToSix, {7, 8, 8}), false},
      {"length 15 in a 15-bit table", 15, Concat(oneToFourteen, {15, 15}), true},
      {"length 16 in a 15-bit table", 15, Concat(oneToFourteen, {15, 16, 16}), false},
      {"length above 16", 15, {17, 1, 1}, false},
      {"256 of length 8", 15, Lengths(256, 8), true},
      {"256 of length 8 and one more", 15, Concat(Lengths(256, 8), {8}), false},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    HuffmanTable table;
    ASSERT_TRUE(CreateWith(table, c.bits, c.lengths));
    EXPECT_EQ(table.Build(), c.accepted);
  }
}

// Decoding what the stream holds, then the marker: symbols and bits consumed.
void ExpectDecodes(HuffmanTable& table, const std::string& codes, const Lengths& symbols) {
  BitStreamFixture stream(StreamOfBits(codes + kMarker));
  ASSERT_TRUE(stream.Ready());
  for (uint32_t symbol : symbols) EXPECT_EQ(table.Decode(stream.Reader()), symbol);
  EXPECT_EQ(stream.Reader().ReadBits(4), kMarkerValue);
}

// Symbols 0 and 2 have no code, so symbol 1 gets 0 and symbol 3 gets 1.
TEST(HuffmanTableTest, TwoSymbolsOfLengthOneFillHalfTheLookupEach) {
  HuffmanTable table;
  ASSERT_TRUE(CreateWith(table, 15, {0, 1, 0, 1}));
  ASSERT_TRUE(table.Build());
  ExpectDecodes(table, "0 1 1 0", {1, 3, 3, 1});
}

// The example of Deflate's canonical assignment: F=00, A=010 ... E=110, G=1110, H=1111.
TEST(HuffmanTableTest, AssignsCodesCanonically) {
  HuffmanTable table;
  ASSERT_TRUE(CreateWith(table, 7, {3, 3, 3, 3, 3, 2, 4, 4}));
  ASSERT_TRUE(table.Build());
  ExpectDecodes(table, "010 011 100 101 110 00 1110 1111 00", {0, 1, 2, 3, 4, 5, 6, 7, 5});
}

// The canonical code of every symbol as text: shorter codes first, and
// within one length in symbol order.
std::vector<std::string> CanonicalCodes(const Lengths& lengths) {
  std::vector<std::string> codes(lengths.size());
  uint32_t code = 0;
  // The shift also runs for lengths that no symbol uses, which keeps the code aligned. For {2, 1,
  // 2}, symbol 1 takes 0, the next code 1 becomes 10, and symbols 0 and 2 take 10 and 11.
  for (uint32_t length = 1; length <= HuffmanTable::MAX_CODE_LENGTH; ++length, code <<= 1) {
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] == length) codes[symbol] = BitsOf(code++, length);
    }
  }
  return codes;
}

// A complete code grown by splitting leaves, often the newest one, so that
// deep codes occur under many first-level entries; the lengths then go to
// symbols spread over the alphabet, the others unused.
Lengths RandomCompleteLengths(uint32_t count, uint32_t used, uint32_t bits, std::mt19937& random) {
  // Two leaves of length 1 are already complete, and replacing a leaf of length n by two of n + 1
  // keeps the sum at 1. The caller must keep used between 2 and count, and no higher than 2^bits,
  // or the search for a leaf to split would not end.
  std::vector<uint32_t> leaves = {1, 1};
  while (leaves.size() < used) {
    size_t leaf = random() % 2 ? leaves.size() - 1 : random() % leaves.size();
    while (leaves[leaf] == bits) leaf = random() % leaves.size();
    // The chosen leaf is lengthened first and its new length is then appended: {1, 1} becomes {1,
    // 2, 2} when the last leaf is split.
    leaves.push_back(++leaves[leaf]);
  }
  leaves.resize(count, 0);
  std::shuffle(leaves.begin(), leaves.end(), random);
  return leaves;
}

// Codes longer than the first-level lookup continue in sub-tables: every
// symbol, and the bits it takes, must come out as with one full table, also
// when one table is rebuilt with codes of another shape.
TEST(HuffmanTableTest, DecodesCodesBeyondTheFirstLevel) {
  std::mt19937 random(21);
  HuffmanTable table;
  ASSERT_TRUE(table.Create(310, 15));
  for (uint32_t round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const Lengths lengths = RandomCompleteLengths(310, 60 + round * 20, 15, random);
    // Without a code longer than the first level, the round would pass without reaching a
    // sub-table.
    ASSERT_GT(*std::max_element(lengths.begin(), lengths.end()), PrefixLookup::ROOT_BITS);
    std::copy(lengths.begin(), lengths.end(), table.Lengths());
    ASSERT_TRUE(table.Build());
    const std::vector<std::string> codes = CanonicalCodes(lengths);
    Lengths symbols;
    for (uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] != 0) symbols.push_back(symbol);
    }
    // The list starts with each used symbol once, so no code is missed. The draws come from the
    // growing list itself, which holds only symbols that have a code.
    for (int i = 0; i < 2000; ++i) symbols.push_back(symbols[random() % symbols.size()]);
    std::string stream;
    for (uint32_t symbol : symbols) stream += codes[symbol];
    ExpectDecodes(table, stream, symbols);
  }
}

// One table goes through a valid code, an over-full one and another valid one. The failed Build in
// the middle must leave nothing behind that disturbs the last, where symbol 1 is 0, symbol 0 is 10
// and symbol 2 is 11.
TEST(HuffmanTableTest, RebuildsForEveryBlock) {
  HuffmanTable table;
  ASSERT_TRUE(CreateWith(table, 15, {1, 1, 0}));
  ASSERT_TRUE(table.Build());
  std::copy_n(Lengths{1, 1, 1}.begin(), 3, table.Lengths());
  EXPECT_FALSE(table.Build());
  std::copy_n(Lengths{2, 1, 2}.begin(), 3, table.Lengths());
  ASSERT_TRUE(table.Build());
  ExpectDecodes(table, "0 10 11", {1, 0, 2});
}

// Nineteen lengths of 4 bits each make the 76 bits expected below.
TEST(HuffmanTableTest, ReadsThePrecodeAsNineteenPlainLengths) {
  const Lengths precode = Concat(Lengths(13, 4), Lengths(6, 5));
  std::string bits;
  for (uint32_t length : precode) bits += BitsOf(length, 4);
  ASSERT_EQ(bits.size(), 76u);
  BitStreamFixture stream(StreamOfBits(bits + kMarker));
  ASSERT_TRUE(stream.Ready());
  HuffmanTable table;
  ASSERT_TRUE(table.Create(19, 7));
  EXPECT_TRUE(ReadPlainLengths(table, stream.Reader()));
  EXPECT_EQ(LengthsOf(table), precode);
  EXPECT_EQ(stream.Reader().ReadBits(4), kMarkerValue);
}

// A pre-code of 13 symbols of 4 bits (codes 0-12) and 6 of 5 bits (26-31).
const Lengths kPrecodeLengths = Concat(Lengths(13, 4), Lengths(6, 5));

// The thirteen short codes end at 12, so the next code is 13 shifted left once, 26. Symbol 13 is
// therefore 13 + 13 = 26, and symbol 18 is 31.
std::string Pre(uint32_t symbol) {
  return symbol < 13 ? BitsOf(symbol, 4) : BitsOf(symbol + 13, 5);
}

// The size of expected is also the symbol count of the table being filled, which is what cuts the
// overlong runs.
struct PrecodedCase {
  const char* name;
  std::string codes;
  Lengths expected;
};

bool BuildPrecode(HuffmanTable& precode) {
  return CreateWith(precode, 7, kPrecodeLengths) && precode.Build();
}

// The extra bits add to a run's minimum: 17 with 7 gives 3 + 7 = 10 zeros, and 18 with 127 gives
// 11 + 127 = 138. When a run is cut, its extra bits are still consumed, or the marker would not
// follow.
TEST(HuffmanTableTest, ReadsPrecodedLengths) {
  const PrecodedCase cases[] = {
      {"16 repeats the previous length", Pre(2) + Pre(16) + BitsOf(0, 2), {2, 2, 2, 2}},
      {"16 after a zero repeats zero",
       Pre(1) + Pre(0) + Pre(16) + BitsOf(0, 2) + Pre(1),
       {1, 0, 0, 0, 0, 1}},
      {"17 gives 3 to 10 zeros", Pre(1) + Pre(17) + BitsOf(7, 3) + Pre(1),
       Concat({1}, Concat(Lengths(10, 0), {1}))},
      {"18 gives 11 to 138 zeros", Pre(1) + Pre(18) + BitsOf(127, 7) + Pre(1),
       Concat({1}, Concat(Lengths(138, 0), {1}))},
      {"a zero run past the count is cut",
       Pre(1) + Pre(2) + Pre(3) + Pre(3) + Pre(18) + BitsOf(127, 7),
       {1, 2, 3, 3, 0, 0}},
      {"a repeat past the count is cut", Pre(1) + Pre(16) + BitsOf(3, 2), {1, 1}},
  };
  HuffmanTable precode;
  ASSERT_TRUE(BuildPrecode(precode));
  for (const PrecodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitStreamFixture stream(StreamOfBits(c.codes + kMarker));
    ASSERT_TRUE(stream.Ready());
    HuffmanTable table;
    ASSERT_TRUE(table.Create(uint32_t(c.expected.size()), 15));
    EXPECT_TRUE(ReadPrecodedLengths(precode, table, stream.Reader()));
    EXPECT_EQ(LengthsOf(table), c.expected);
    EXPECT_EQ(stream.Reader().ReadBits(4), kMarkerValue);
  }
}

// Three repeats and one more length would fill the four entries exactly, so the stream is long
// enough and the failure comes from having no previous length to repeat.
TEST(HuffmanTableTest, PrecodedRepeatOfTheFirstSymbolFails) {
  HuffmanTable precode;
  ASSERT_TRUE(BuildPrecode(precode));
  BitStreamFixture stream(StreamOfBits(Pre(16) + BitsOf(0, 2) + Pre(1)));
  ASSERT_TRUE(stream.Ready());
  HuffmanTable table;
  ASSERT_TRUE(table.Create(4, 15));
  EXPECT_FALSE(ReadPrecodedLengths(precode, table, stream.Reader()));
}

TEST(HuffmanTableTest, ReadsDeltaLengths) {
  // 2, then same, +1, -1, +2 and the absolute 4: the code {2, 2, 3, 2, 4, 4}.
  HuffmanTable table;
  ASSERT_TRUE(table.Create(6, 15));
  // The groups are a plain 4-bit first length, then 0 for the same, 10 for +1, 1100 for -1, 1101
  // for +2, and 111 followed by a 4-bit absolute length.
  BitStreamFixture stream(StreamOfBits(std::string("0010 0 10 1100 1101 111 0100") + kMarker));
  ASSERT_TRUE(stream.Ready());
  EXPECT_TRUE(ReadDeltaLengths(table, stream.Reader()));
  EXPECT_EQ(LengthsOf(table), (Lengths{2, 2, 3, 2, 4, 4}));
  EXPECT_EQ(stream.Reader().ReadBits(4), kMarkerValue);
}

struct DeltaCase {
  const char* name;
  std::string bits;
  uint32_t count;
  bool accepted;
};

// Each delta applies to the length before it: 0 then -1 leaves the range below, and 15, +1, +1
// reaches 17. The accepted 1, -1, +1 gives {1, 0, 1}, so touching 0 on the way is allowed.
TEST(HuffmanTableTest, DeltaLengthsLeavingTheRangeFail) {
  const DeltaCase cases[] = {
      {"below 0", "0000 1100 0", 3, false},
      {"above 16", "1111 10 10 0", 4, false},
      {"above 16 by +2", "1111 1101 0", 3, false},
      {"16 in a 15-bit table", "1111 10 0", 3, false},
      {"down to 0 and back", "0001 1100 10", 3, true},
      {"1 and 1", "0001 0", 2, true},
  };
  for (const DeltaCase& c : cases) {
    SCOPED_TRACE(c.name);
    HuffmanTable table;
    ASSERT_TRUE(table.Create(c.count, 15));
    BitStreamFixture stream(StreamOfBits(c.bits));
    ASSERT_TRUE(stream.Ready());
    EXPECT_EQ(ReadDeltaLengths(table, stream.Reader()), c.accepted);
  }
}

}  // namespace
}  // namespace vzn
