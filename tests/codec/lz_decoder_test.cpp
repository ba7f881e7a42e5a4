/*
 * Builds LZ streams symbol by symbol, decodes them through UnpackHarness and compares result
 * codes, output and, in some tests, progress reports. LzStreamWriter keeps in Expected() the plain
 * bytes beside the coded ones; after a match written as bare symbols, ExpectCopy must add its
 * bytes with the same length and distance. EntryFor then joins the stream and the bytes it should
 * give into an entry, and DecodeOne or DecodeLzRun decodes it. Entries that continue one another
 * must share a harness, because the window and the distance history live on in it.
 */
#include "unpack/lz_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/lz_stream_writer.h"
#include "crypto/byte_order.h"
#include "crypto/test_bytes.h"
#include "unpack/delta_filter.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

using testing::DecodeLzRun;
using testing::EntryFor;
using testing::LzEntry;
using testing::LzHeaderForm;
using testing::LzOutcome;
using testing::LzStreamWriter;
using testing::PeriodicFill;
using testing::RangeCodedFill;
using testing::UnpackHarness;
using testing::WriteMatch;
using testing::WriteSlotDistance;
using Bytes = std::vector<uint8_t>;

// Dictionary codes: the window is 2^(code + 15) bytes.
constexpr uint32_t kCode32K = 0;
constexpr uint32_t kCode1M = 5;
constexpr uint32_t k32K = 32768;
// Written into an entry's filter header to have the operands of calls converted.
constexpr uint32_t kFilterCalls = 0x2;

// Code 0 gives 32,768 and code 5 gives 1,048,576.
uint32_t WindowOf(uint32_t code) { return 1u << (code + 15); }

// Each call has a harness of its own, so nothing carries over from an earlier decode. Solid
// entries go through DecodeLzRun with one harness instead.
LzOutcome DecodeOne(const LzEntry& entry) {
  UnpackHarness harness;
  EXPECT_TRUE(harness.Ready());
  return DecodeLzRun(harness, {entry})[0];
}

// Big outputs: the first difference says more than a dump of both.
void ExpectSameBytes(const Bytes& actual, const Bytes& expected) {
  // Equal sizes make the indexing below valid. A failed ASSERT leaves only this helper, and the
  // calling test runs on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << "first difference at byte " << i;
      return;
    }
  }
}

TEST(LzDecoderTest, DecodesEachBlockHeaderForm) {
  const LzHeaderForm forms[] = {LzHeaderForm::TWO_TABLES, LzHeaderForm::PRECODED, LzHeaderForm::DELTA};
  for (LzHeaderForm form : forms) {
    SCOPED_TRACE(int(form));
    LzStreamWriter w;
    // Threshold 511: two-table blocks stay on table A here.
    w.BeginBlock(form, 511);
    w.Literals({'a', 'b', 'c'});
    w.Symbol(261);  // length 2, distance 0 + 2 + 1
    w.Bits(2, 2);
    w.ExpectCopy(2, 3);
    w.Symbol(284 + 9);  // class 9: 10 + 1 extra bit, + 4
    w.Bits(1, 1);
    WriteSlotDistance(w, 3, k32K);
    // The output so far is "abcab", so the match repeats its last three bytes, "cab", five times;
    // its source overlaps what it writes.
    w.ExpectCopy(15, 3);
    w.EndBlock();
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, expected);
  }
}

TEST(LzDecoderTest, OverlappingMatchesRepeatTheirPattern) {
  LzStreamWriter w;
  w.BeginBlock(LzHeaderForm::DELTA);
  // Seventeen different bytes, so that even distance 17 has a source and a wrong distance shows in
  // the output.
  w.Literals({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  for (uint32_t distance : {1, 2, 3, 5, 7, 8, 9, 16, 17}) {
    for (uint32_t length : {4, 5, 7, 8, 9, 15, 16, 17, 33, 300}) {
      WriteMatch(w, length, distance, k32K);
      // Breaks the pattern after each match, so a copy that is one byte too long or too short
      // shifts what follows.
      w.Literal(uint8_t(length + distance));
    }
  }
  w.EndBlock();
  const Bytes expected = w.Expected();
  const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

TEST(LzDecoderTest, ByteBeforeFillsALongMatch) {
  LzStreamWriter w;
  w.BeginBlock(LzHeaderForm::PRECODED);
  w.Literal('x');
  w.Symbol(308);  // 14 bits + 257
  // 43 is written, and 43 + 257 gives length 300. Slot 0 then stands for distance 1.
  w.Bits(300 - 257, 14);
  w.DistanceSlot(0);
  w.EndBlock();
  // Written out by hand, one literal and 300 copies, because the bare symbols above add nothing to
  // w.Expected().
  const Bytes expected(301, 'x');
  const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// History symbols count back from the newest distance; every match enters the
// ring, repeats included, and symbol 256 repeats only what 257-260 set.
TEST(LzDecoderTest, RepeatedDistancesFollowTheHistory) {
  LzStreamWriter w;
  w.BeginBlock(LzHeaderForm::DELTA);
  w.Symbol(256);  // at the start: nothing to copy, distance 0 enters the ring
  w.Literals(testing_bytes::RandomBytes(64, 3));
  // The distance is the symbol's base + extra + 1: symbol 274 has base 16, so extra 3 gives 20 and
  // extra 13 gives 30.
  const struct {
    uint32_t symbol;
    uint32_t extra;
    uint32_t bits;
    uint32_t distance;
  } shortThree[] = {{273, 1, 3, 10}, {274, 3, 4, 20}, {274, 13, 4, 30}, {275, 7, 5, 40}};
  // These four matches fill the ring and push out the 0 that symbol 256 put there.
  for (const auto& m : shortThree) {
    w.Symbol(m.symbol);
    w.Bits(m.extra, m.bits);
    w.ExpectCopy(3, m.distance);
  }
  // Newest first: 40 30 20 10.
  w.Symbol(260);  // the oldest
  // Length symbols 0, 1 and 2 stand for lengths 2, 3 and 4 at distances as short as these.
  w.LengthSymbol(0);
  w.ExpectCopy(2, 10);  // 10 40 30 20
  w.Symbol(259);
  w.LengthSymbol(1);
  w.ExpectCopy(3, 30);  // 30 10 40 30
  w.Symbol(262);        // length 2 from 4 + 2 + 1
  w.Bits(2, 2);
  w.ExpectCopy(2, 7);   // 7 30 10 40
  w.Symbol(256);        // the last of 257-260, not the short match
  w.ExpectCopy(3, 30);  // 30 7 30 10
  w.Symbol(260);
  w.LengthSymbol(2);
  w.ExpectCopy(4, 10);  // 10 30 7 30
  // The third newest of 10 30 7 30 is 7, which leaves 7 10 30 7; symbol 258 below then takes the
  // second newest, 10.
  w.Symbol(259);
  w.LengthSymbol(0);
  w.ExpectCopy(2, 7);
  w.Symbol(258);
  w.LengthSymbol(0);
  w.ExpectCopy(2, 10);
  w.EndBlock();
  const Bytes expected = w.Expected();
  const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

TEST(LzDecoderTest, ShortDistanceTablesReachTheirBounds) {
  struct Case {
    uint32_t symbol;
    uint32_t extra;
    uint32_t bits;
    uint32_t length;
    uint32_t distance;
  };
  // Symbol 268 starts at distance 193, and its 6 extra bits reach 193 + 63 = 256, the furthest for
  // length 2. Symbol 283 goes from 8,193 to 8,193 + 8,191 = 16,384, the furthest for length 3.
  const Case cases[] = {
      {261, 0, 2, 2, 1},    {261, 3, 2, 2, 4},      {262, 0, 2, 2, 5},     {263, 7, 3, 2, 16},
      {268, 0, 6, 2, 193},  {268, 63, 6, 2, 256},   {269, 0, 0, 3, 1},     {270, 0, 0, 3, 2},
      {271, 1, 1, 3, 4},    {272, 0, 2, 3, 5},      {282, 0, 12, 3, 4097}, {283, 0, 13, 3, 8193},
      {283, 8191, 13, 3, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "symbol " << c.symbol << " extra " << c.extra);
    LzStreamWriter w;
    // 20,000 bytes come first, so that the largest distance, 16,384, has a source.
    RangeCodedFill(w, 20000, 5);
    w.BeginBlock(LzHeaderForm::DELTA);
    w.Symbol(c.symbol);
    w.Bits(c.extra, c.bits);
    w.ExpectCopy(c.length, c.distance);
    w.EndBlock();
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);
  }
}

// Repeated-distance matches grow by one from distance 16,384 and by one more
// from 262,144; class matches only by the second; long escapes never.
TEST(LzDecoderTest, LengthsGrowWithTheDistance) {
  struct Case {
    uint32_t distance;
    uint32_t classLength;    // symbol 284, no extra bits
    uint32_t historyLength;  // symbol 257 with length symbol 0
  };
  // At 262,144 both steps apply: the class match grows from 4 to 5 and the repeated one from 2 to
  // 4. At 262,143 only the repeated one grows, to 3.
  const Case cases[] = {
      {16383, 4, 2}, {16384, 4, 3}, {262143, 4, 3}, {262144, 5, 4}, {300000, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    LzStreamWriter w;
    // More bytes than the largest distance of 300,000, in a window that can hold them.
    PeriodicFill(w, 310000, WindowOf(kCode1M), 7);
    w.BeginBlock(LzHeaderForm::DELTA);
    w.Symbol(284);
    WriteSlotDistance(w, c.distance, WindowOf(kCode1M));
    w.ExpectCopy(c.classLength, c.distance);
    w.Literal(0xA5);  // ends the copy where its length says
    // Takes the newest distance, which the match before it has just put into the ring.
    w.Symbol(257);
    w.LengthSymbol(0);
    w.ExpectCopy(c.historyLength, c.distance);
    w.Literal(0xA5);  // ends the copy where its length says
    w.Symbol(257);
    w.LengthSymbol(24);  // 14 bits + 257
    w.Bits(3, 14);
    // 3 + 257 = 260 at each distance of the table, since this length is an escape and does not
    // grow.
    w.ExpectCopy(260, c.distance);
    w.Literal(0xA5);  // ends the copy where its length says
    w.Symbol(308);
    w.Bits(1, 14);
    WriteSlotDistance(w, c.distance, WindowOf(kCode1M));
    w.ExpectCopy(258, c.distance);
    w.EndBlock();
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode1M));
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);
  }
}

// The largest distance of each slot table reaches back a whole window.
TEST(LzDecoderTest, DistanceSlotsOfLargeWindows) {
  struct Case {
    uint32_t code;
    uint32_t slots;
  };
  // Slots count from 0, so the number of slots is also the first slot number that is not valid.
  const Case cases[] = {{5, 48}, {6, 50}, {7, 52}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    const uint32_t window = WindowOf(c.code);
    LzStreamWriter w;
    PeriodicFill(w, window, window, c.code);
    w.BeginBlock(LzHeaderForm::DELTA);
    w.Literal('z');
    // Window + 1 bytes are out by now, so this distance reaches byte 1, the oldest byte still in
    // the window. Source and destination are the same window position.
    WriteMatch(w, 6, window, window);
    WriteMatch(w, 6, window - 1, window);
    WriteMatch(w, 6, 196609, window);
    w.EndBlock();
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, c.code));
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);

    LzStreamWriter beyond;
    RangeCodedFill(beyond, 1000, 1);
    beyond.BeginBlock(LzHeaderForm::DELTA);
    beyond.Symbol(284);
    beyond.DistanceSlot(c.slots);
    beyond.EndBlock();
    const Bytes fill = beyond.Expected();
    LzEntry entry = EntryFor(beyond, fill, c.code);
    // The entry asks for four bytes more than the fill; otherwise decoding would end before it
    // read the bad slot. The CRC stays that of the fill, so the invalid-data code is not replaced
    // by a checksum error.
    entry.unpackedSize += 4;
    const LzOutcome refused = DecodeOne(entry);
    EXPECT_EQ(refused.result, RESULT_INVALID_DATA);
    EXPECT_EQ(refused.output, fill);
  }
}

// Symbols up to the threshold choose table A for the next one, the others
// table B; a block starts on table A.
TEST(LzDecoderTest, TwoTablesFollowThePreviousSymbol) {
  // Between 97 and 98 the literal 98 moves from table B to table A. With 255 all literals choose A
  // and match symbols choose B; with 261 the match symbol below chooses A as well.
  for (uint32_t threshold : {0u, 97u, 98u, 255u, 261u, 300u}) {
    SCOPED_TRACE(threshold);
    LzStreamWriter w;
    w.BeginBlock(LzHeaderForm::TWO_TABLES, threshold);
    for (uint8_t byte : {0, 200, 98, 97, 98, 255, 0, 1}) w.Literal(byte);
    w.Symbol(261);
    w.Bits(1, 2);
    w.ExpectCopy(2, 2);
    // Symbol 261 picks the table for this literal: A for thresholds 261 and 300, B for the others.
    w.Literal(97);
    WriteMatch(w, 20, 5, k32K);
    w.Literal(3);
    w.EndBlock();
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, expected);
  }
}

TEST(LzDecoderTest, RangeCodedBlocksCarryTheirHeaderFields) {
  struct Case {
    uint32_t coderChannels;
    uint32_t wordFlag;
    uint32_t initialKind;
    uint32_t filterChannels;
  };
  const Case cases[] = {{1, 0, 0, 1}, {3, 0, 2, 3}, {2, 1, 1, 1}, {4, 0, 4, 2}, {1, 0, 0, 4}};
  Bytes smooth(5001);
  // Three interleaved channels, 40 apart, that rise slowly at first: byte 10 is 100 / 97 + 40 =
  // 41.
  for (size_t i = 0; i < smooth.size(); ++i) smooth[i] = uint8_t(i * i / 97 + (i % 3) * 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.coderChannels << c.wordFlag << c.initialKind << c.filterChannels);
    LzStreamWriter w;
    w.RangeBlock(smooth, c.coderChannels, c.wordFlag, c.initialKind, c.filterChannels);
    w.RangeBlock({});  // an empty block is allowed and changes nothing
    w.BeginBlock(LzHeaderForm::PRECODED);
    // 5,001 bytes are out, so the copy starts at byte 1,001, inside the range-coded block. It
    // comes out right only if the window holds that block's final bytes.
    WriteMatch(w, 100, 4000, k32K);
    w.EndBlock();
    // Goes back from a prefix-coded block to a range-coded one, so the change is decoded in both
    // directions.
    w.RangeBlock(Bytes(smooth.begin(), smooth.begin() + 77), c.coderChannels, c.wordFlag, c.initialKind,
                 c.filterChannels);
    const Bytes expected = w.Expected();
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);
  }
}

// Stored operand bytes of a call at offset `at`.
void PutCall(Bytes& bytes, size_t at, int32_t operand) {
  // Needs five bytes from at: the opcode E8 of an x86 call and its 32-bit little-endian operand.
  bytes[at] = 0xE8;
  StoreLe32(bytes.data() + at + 1, uint32_t(operand));
}

int32_t CallOperand(const Bytes& bytes, size_t at) { return int32_t(LoadLe32(bytes.data() + at + 1)); }

// A solid entry's first chunk runs from where the entry before it ended to the
// window's end: the call filter leaves a chunk of fewer than 256 bytes alone.
TEST(LzDecoderTest, SolidEntriesContinueTheWindowAndItsChunks) {
  LzStreamWriter first;
  first.BeginBlock(LzHeaderForm::DELTA);
  // Stops 100 bytes before the window's end, which makes the next entry's first chunk 100 bytes
  // long.
  first.Literals(Bytes(k32K - 100, 0x11));
  first.EndBlock();
  const Bytes firstBytes = first.Expected();

  Bytes second(1000, 0);
  PutCall(second, 10, 50);    // in the first chunk of 100 bytes
  PutCall(second, 200, 300);  // at 100 in the second chunk
  LzStreamWriter secondWriter;
  // The writer starts with the bytes of the entry before, so that the match below can copy from
  // them.
  secondWriter.Expected() = firstBytes;
  secondWriter.FilterHeader(kFilterCalls);
  secondWriter.BeginBlock(LzHeaderForm::DELTA);
  secondWriter.Literals(second);
  // 32,668 + 1,000 bytes are out, and going back 32,758 lands on byte 910 of the first entry.
  WriteMatch(secondWriter, 8, k32K - 10, k32K);  // back into the entry before
  secondWriter.EndBlock();
  // Only this entry's own bytes are expected from it, so the part put in beforehand is left off.
  Bytes secondExpected(secondWriter.Expected().begin() + int64_t(firstBytes.size()),
                       secondWriter.Expected().end());
  // The filter takes the call's offset in the entry, 200, from the operand, not its offset in the
  // chunk, 100. The call at 10 keeps its 50, because its chunk is too short to be scanned.
  StoreLe32(secondExpected.data() + 201, 300 - 200);

  Bytes third(300, 0);
  PutCall(third, 5, 100);  // one chunk, scanned, position counted from the entry's start
  LzStreamWriter thirdWriter;
  thirdWriter.FilterHeader(kFilterCalls);
  thirdWriter.BeginBlock(LzHeaderForm::DELTA);
  thirdWriter.Literals(third);
  thirdWriter.EndBlock();
  Bytes thirdExpected = third;
  StoreLe32(thirdExpected.data() + 6, 100 - 5);

  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  // One run on one harness, as the second entry copies from the first. The true and 1 in the later
  // entries mark them as solid and as starting with a filter header.
  const std::vector<LzOutcome> outcomes =
      DecodeLzRun(harness, {EntryFor(first, firstBytes, kCode32K),
                            EntryFor(secondWriter, secondExpected, kCode32K, true, 1),
                            EntryFor(thirdWriter, thirdExpected, kCode32K, true, 1)});
  EXPECT_EQ(outcomes[0].result, 0);
  EXPECT_EQ(outcomes[0].output, firstBytes);
  EXPECT_EQ(outcomes[1].result, 0);
  ASSERT_EQ(outcomes[1].output.size(), secondExpected.size());
  EXPECT_EQ(CallOperand(outcomes[1].output, 10), 50);
  EXPECT_EQ(CallOperand(outcomes[1].output, 200), 100);
  EXPECT_EQ(outcomes[1].output, secondExpected);
  EXPECT_EQ(outcomes[2].result, 0);
  EXPECT_EQ(outcomes[2].output, thirdExpected);
}

TEST(LzDecoderTest, EmptyEntryReadsItsFilterHeaderAndReportsOnce) {
  for (bool entryFilter : {false, true}) {
    SCOPED_TRACE(entryFilter);
    LzStreamWriter w;
    if (entryFilter) {
      w.EntryFilterHeader(0x1232, 0, 2, 100);
    } else {
      w.FilterHeader(0x1232);
    }
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    const LzOutcome outcome = DecodeLzRun(harness, {EntryFor(w, {}, kCode32K, false, 1)})[0];
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.output.empty());
    // An entry filter header adds the bit 0x4 to the word it is given: 0x1232 becomes 0x1236.
    EXPECT_EQ(harness.unpacker.Stream().filterWord, entryFilter ? 0x1236u : 0x1232u);
    // Exactly one report of 0 bytes, and at 0 percent, not 100, as there is no size to measure
    // against.
    EXPECT_EQ(harness.host.chunks, std::vector<int32_t>{0});
    EXPECT_EQ(harness.host.percents, std::vector<int32_t>{0});
  }
}

// The entry filter starts at a byte offset, inside whatever chunk holds it,
// and groups channels afresh in each chunk.
TEST(LzDecoderTest, EntryFilterStartsAtItsOffset) {
  struct Case {
    uint32_t size;
    int32_t start;
    uint32_t channels;
    std::vector<uint32_t> chunks;  // where the window flushes
  };
  // The window flushes at 32,768, so 40,000 bytes leave in chunks of 32,768 and 7,232.
  const Case cases[] = {
      {3000, 1000, 1, {3000}},
      {40000, 35000, 1, {k32K, 40000 - k32K}},
      {40000, int32_t(k32K), 3, {k32K, 40000 - k32K}},
      {40000, 100, 3, {k32K, 40000 - k32K}},
      {3000, -5, 2, {3000}},  // a negative offset starts at the first byte
      {3000, 5000, 1, {3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " from " << c.start);
    Bytes plain(c.size);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i / 5 + (i % 3) * 7);
    LzStreamWriter w;
    w.EntryFilterHeader(0, 0, uint8_t(c.channels), c.start);
    w.BeginBlock(LzHeaderForm::DELTA);
    // The stream carries the bytes as they are before the filter; the decoder has to apply it on
    // the way out.
    w.Literals(plain);
    w.EndBlock();

    Bytes expected = plain;
    DeltaFilter filter;
    // The expected bytes come from DeltaFilter itself, so the test is about where it starts and
    // where chunks split, not about its arithmetic. It is reset once and not between chunks, so
    // what it keeps from one Apply to the next carries over.
    filter.Reset(0, DeltaFilter::KIND_BYTES, c.channels);
    uint32_t chunkStart = 0;
    for (uint32_t chunk : c.chunks) {
      // With start 35,000 the first chunk ends before the filter begins and is skipped; in the
      // second the filter covers 40,000 - 35,000 = 5,000 bytes. With start -5 the maximum gives 0.
      const int64_t from = std::max<int64_t>(c.start, chunkStart);
      if (from < chunkStart + chunk) {
        filter.Apply(expected.data() + from, uint32_t(chunkStart + chunk - from));
      }
      chunkStart += chunk;
    }
    // Makes sure that the filter changes something; otherwise a decoder that ignored it would pass
    // too. A start beyond the end leaves all bytes as they were.
    if (c.start < int32_t(c.size)) {
      ASSERT_NE(expected, plain);
    }
    const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K, false, 1));
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);
  }
}

TEST(LzDecoderTest, ProgressComesBetweenSymbolsAtItsInterval) {
  struct Case {
    const char* name;
    std::vector<uint32_t> steps;  // bytes each symbol makes
  };
  const Case cases[] = {
      {"literals", std::vector<uint32_t>(100000, 1)},
      {"a match passes the mark", [] {
         // The literals stop one byte short of the mark and the match of 300 jumps over it, so the
         // first report is 33,067 bytes and the last one 100.
         std::vector<uint32_t> steps(32767, 1);
         steps.push_back(300);
         steps.insert(steps.end(), 100, 1);
         return steps;
       }()},
      {"size / 100", [] {
         // 4,992,001 bytes in all, so the interval is a hundredth, 49,920, which is three matches.
         // The single literal makes the first report 49,921.
         std::vector<uint32_t> steps(1, 1);
         steps.insert(steps.end(), 300, 16640);
         return steps;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LzStreamWriter w;
    w.BeginBlock(LzHeaderForm::DELTA);
    uint64_t size = 0;
    for (uint32_t step : c.steps) {
      if (step == 1) {
        w.Literal(uint8_t(size));
      } else {
        WriteMatch(w, step, 1, k32K);
      }
      size += step;
    }
    w.EndBlock();
    // The format's cadence: checked before each symbol, at least 32,768 bytes apart.
    const uint64_t interval = std::max<uint64_t>(size / 100, 32768);
    std::vector<int32_t> chunks;
    uint64_t decoded = 0, reported = 0;
    // For 100,000 literals this gives 32,768 three times.
    for (uint32_t step : c.steps) {
      if (decoded - reported >= interval) {
        chunks.push_back(int32_t(decoded - reported));
        reported = decoded;
      }
      decoded += step;
    }
    // What is left is reported at the end however small it is: 1,696 bytes for the 100,000
    // literals.
    chunks.push_back(int32_t(decoded - reported));

    const Bytes expected = w.Expected();
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    const LzOutcome outcome = DecodeLzRun(harness, {EntryFor(w, expected, kCode32K)})[0];
    EXPECT_EQ(outcome.result, 0);
    ExpectSameBytes(outcome.output, expected);
    EXPECT_EQ(harness.host.chunks, chunks);
    EXPECT_EQ(harness.host.percents.back(), 100);
    EXPECT_EQ(harness.unpacker.Stream().bytesProduced, int64_t(size));
  }
}

// A chunk that was not written stays out of the CRC, so the check fails; the
// write's failure is what the entry reports all the same.
TEST(LzDecoderTest, FailedWriteLeavesTheChunkOutOfTheCrc) {
  LzStreamWriter w;
  w.BeginBlock(LzHeaderForm::DELTA);
  w.Literals({1, 2, 3});
  w.EndBlock();
  const Bytes expected = w.Expected();
  const LzEntry entry = EntryFor(w, expected, kCode32K);
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  // No output is opened before Decode, which is what makes the write fail.
  harness.OpenArchive(entry.packed);
  EXPECT_EQ(harness.Decode(entry.Record()), RESULT_ACCESS_DENIED);
  EXPECT_NE(harness.unpacker.Stream().crc, entry.Record().crc);
}

// A last match may run beyond the entry's size; only the entry's bytes leave.
TEST(LzDecoderTest, OvershootingMatchIsCutAtTheEntrySize) {
  LzStreamWriter w;
  w.BeginBlock(LzHeaderForm::DELTA);
  w.Literal('q');
  WriteMatch(w, 300, 1, k32K);
  w.EndBlock();
  // Ten bytes by hand, since w.Expected() holds all 301 that the literal and the match make.
  // EntryFor takes the entry's size and CRC from these.
  const Bytes expected(10, 'q');
  const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// Invalid data ends the entry with 9964 after what was decoded before it;
// the expected CRC is that of those bytes, so the code stays.
TEST(LzDecoderTest, InvalidDataEndsTheEntry) {
  struct Case {
    const char* name;
    void (*write)(LzStreamWriter& w);
    size_t good;  // bytes of w.Expected() decoded before the fault
  };
  const Case cases[] = {
      {"main symbol 309",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literals({1, 2});
         // One past 308, the last symbol that has a meaning.
         w.Symbol(309);
         w.EndBlock();
       },
       2},
      {"distance slot beyond the table",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literals({1, 2});
         w.Symbol(284);
         // This window's table ends at slot 47.
         w.DistanceSlot(48);
         w.EndBlock();
       },
       2},
      {"match before the first byte",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literal(1);
         w.Symbol(261);  // distance 2
         // Extra 1 gives distance 0 + 1 + 1 = 2, with only one byte written so far.
         w.Bits(1, 2);
         w.EndBlock();
       },
       1},
      {"match at the start",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Symbol(269);  // distance 1
         w.EndBlock();
       },
       0},
      {"history distance 0",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literals({1, 2, 3});
         // No match has come yet, so the newest distance in the ring is still 0.
         w.Symbol(257);
         w.LengthSymbol(0);
         w.EndBlock();
       },
       3},
      {"range block past the window's end",
       [](LzStreamWriter& w) {
         // 20,000 + 20,000 goes past the window's 32,768. The second block is refused as a whole,
         // so not even the part that would fit comes out.
         RangeCodedFill(w, 20000, 2);
         RangeCodedFill(w, 20000, 3);
       },
       20000},
      {"block of no symbols",
       [](LzStreamWriter& w) {
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literals({1, 2});
         w.EndBlock();
         w.BeginBlock(LzHeaderForm::DELTA);
         w.EndBlockWithCount(0);
       },
       2},
      {"table that does not build",
       [](LzStreamWriter& w) {
         // A good block comes first, so that the fault is met with one byte already decoded.
         w.BeginBlock(LzHeaderForm::PRECODED);
         w.Literal(7);
         w.EndBlock();
         w.Raw().WriteBits(0, 1);   // prefix-coded
         w.Raw().WriteBits(5, 15);  // 5 symbols
         w.Raw().WriteBits(0, 2);   // one main table, through a pre-code
         for (int i = 0; i < 19; ++i) w.Raw().WriteBits(0, 4);  // a pre-code of no symbols
       },
       1},
      {"too many steps that make nothing",
       [](LzStreamWriter& w) {
         // 32,767 + 32,767 + 3 = 65,537 symbols that copy nothing, one more than is allowed. They
         // are split over blocks because a block's symbol count is a field of 15 bits.
         for (uint32_t block : {32767u, 32767u, 3u}) {
           w.BeginBlock(LzHeaderForm::DELTA);
           for (uint32_t i = 0; i < block; ++i) w.Symbol(256);
           w.EndBlock();
         }
         w.BeginBlock(LzHeaderForm::DELTA);
         w.Literal(1);
         w.EndBlock();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LzStreamWriter w;
    c.write(w);
    const Bytes good(w.Expected().begin(), w.Expected().begin() + c.good);
    // The CRC covers only the bytes before the fault, so the check passes and the invalid-data
    // code is what remains.
    LzEntry entry = EntryFor(w, good, kCode32K);
    // Asks for more than the good bytes, so that the decoder reads on into the fault instead of
    // stopping before it.
    entry.unpackedSize = good.size() + 100;
    const LzOutcome outcome = DecodeOne(entry);
    EXPECT_EQ(outcome.result, RESULT_INVALID_DATA);
    EXPECT_EQ(outcome.output, good);

    // With the CRC of the whole entry, the check replaces the code.
    entry.crc ^= 1;
    EXPECT_EQ(DecodeOne(entry).result, RESULT_CHECKSUM_ERROR);
  }
}

TEST(LzDecoderTest, RepeatsOfNothingAreAllowedUpToALimit) {
  LzStreamWriter w;
  // 65,536 in all, the most that may pass without output; one more is an error in the test above.
  for (uint32_t block : {32767u, 32767u, 2u}) {
    w.BeginBlock(LzHeaderForm::DELTA);
    for (uint32_t i = 0; i < block; ++i) w.Symbol(256);
    w.EndBlock();
  }
  w.BeginBlock(LzHeaderForm::DELTA);
  w.Literal(1);
  w.EndBlock();
  const Bytes expected = w.Expected();
  const LzOutcome outcome = DecodeOne(EntryFor(w, expected, kCode32K));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.output, expected);
}

// A solid entry cannot continue a larger window from beyond its own end.
TEST(LzDecoderTest, SolidEntryRefusesAWindowPositionBeyondItsSize) {
  LzStreamWriter first;
  first.BeginBlock(LzHeaderForm::DELTA);
  // 40,000 bytes fit the first entry's window of 65,536 but leave the position beyond the 32,768
  // of the second entry's window.
  first.Literals(Bytes(40000, 3));
  first.EndBlock();
  const Bytes firstBytes = first.Expected();
  LzStreamWriter second;
  second.BeginBlock(LzHeaderForm::DELTA);
  second.Literals({1, 2, 3});
  second.EndBlock();
  // Built with no expected bytes, so its CRC matches the empty output and the invalid-data code is
  // kept. The size is then set to the three bytes that the stream would make.
  LzEntry secondEntry = EntryFor(second, {}, kCode32K, true);
  secondEntry.unpackedSize = 3;
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const std::vector<LzOutcome> outcomes =
      DecodeLzRun(harness, {EntryFor(first, firstBytes, kCode32K + 1), secondEntry});
  EXPECT_EQ(outcomes[0].result, 0);
  EXPECT_EQ(outcomes[1].result, RESULT_INVALID_DATA);
  EXPECT_TRUE(outcomes[1].output.empty());
}

// The ring of the last four distances, as the format describes it, for
// streams that the test makes up at random.
struct DistanceHistory {
  uint32_t distances[4] = {};
  uint32_t counter = 0;
  // Set by symbols 257-260 alone, for symbol 256 to repeat; a length of 0 means that none has come
  // yet.
  uint32_t lastLength = 0;
  uint32_t lastDistance = 0;

  // The counter's low two bits choose the slot, so the fifth distance overwrites the first.
  void Push(uint32_t distance) { distances[counter++ & 3] = distance; }
  // As 256 is a multiple of 4, symbol 257 reads slot counter - 1, the newest, and 260 reads slot
  // counter - 4, the oldest.
  uint32_t Back(uint32_t symbol) const { return distances[(counter - symbol) & 3]; }
};

// Random literals and matches of every kind over small windows, in solid
// entries, with matches that wrap and cross the window's end.
TEST(LzDecoderTest, RandomStreamsOverSolidEntries) {
  std::mt19937 random(11);
  const uint32_t window = k32K;
  // Declared outside the loop over entries, because the decoder's ring also carries on through a
  // solid run.
  DistanceHistory history;
  uint64_t total = 0;
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  std::vector<LzEntry> entries;
  std::vector<Bytes> expected;
  Bytes all;
  for (int e = 0; e < 4; ++e) {
    const uint64_t size = 20000 + random() % 60000;
    LzStreamWriter w;
    w.Expected() = all;  // matches reach into the entries before
    uint64_t made = 0;
    while (made < size) {
      // A range-coded block may not cross the window's end, so one is written only while more than
      // 2,000 bytes are left there; it has at most 999. As made is less than size, the modulus
      // below is at least 1.
      if (random() % 8 == 0 && (total + made) % window + 2000 < window) {
        const Bytes bytes = testing_bytes::RandomBytes(random() % std::min<uint64_t>(1000, size - made), random());
        w.RangeBlock(bytes, 1 + random() % 4);
        made += bytes.size();
        continue;
      }
      w.BeginBlock(LzHeaderForm(random() % 3), random() % 512);
      // Each pass writes a symbol, and the first always runs because made is still less than size,
      // so no block ends up without symbols, which would be invalid.
      for (int s = 0; s < 400 && made < size; ++s) {
        const uint64_t have = total + made;
        // Literals only until 20 bytes exist, so that matches have something to copy.
        const uint32_t kind = have < 20 ? 0 : random() % 6;
        const uint64_t room = size - made;
        if (kind == 0 || room < 4) {
          w.Literal(uint8_t(random() % 7 == 0 ? random() : 'a' + random() % 3));
          made += 1;
        } else if (kind == 1) {
          const uint32_t distance = 1 + random() % uint32_t(std::min<uint64_t>(have, window));
          // Three times in four the length is 4 to 43, otherwise 4 to 603, then cut to the room
          // left. Room is at least 4 here, so the length never drops below the 4 that a class
          // match needs.
          const uint32_t length = uint32_t(std::min<uint64_t>(4 + random() % (random() % 4 ? 40 : 600), room));
          WriteMatch(w, length, distance, window);
          history.Push(distance);
          made += length;
        } else if (kind == 2) {
          const bool three = random() % 2 != 0;
          const uint32_t index = three ? random() % lz::SHORT3_CODES : random() % lz::SHORT2_CODES;
          const uint32_t bits = three ? lz::SHORT3_EXTRA_BITS[index] : lz::SHORT2_EXTRA_BITS[index];
          const uint32_t extra = random() & ((1u << bits) - 1);
          const uint32_t distance = (three ? lz::SHORT3_BASE[index] : lz::SHORT2_BASE[index]) + extra + 1;
          const uint32_t length = three ? 3 : 2;
          // The distance would reach before the first byte, so a literal takes the match's place.
          if (distance > have) {
            w.Literal('c');
            made += 1;
            continue;
          }
          w.Symbol((three ? lz::SYMBOL_FIRST_SHORT3 : lz::SYMBOL_FIRST_SHORT2) + index);
          w.Bits(extra, bits);
          w.ExpectCopy(length, distance);
          // The distance enters the ring, but lastLength and lastDistance stay as they are, since
          // symbol 256 does not repeat short matches.
          history.Push(distance);
          made += length;
        } else if (kind == 3 && history.lastLength != 0 && history.lastLength <= room) {
          w.Symbol(256);
          w.ExpectCopy(history.lastLength, history.lastDistance);
          // A repeat enters the ring again, even when the same distance is already the newest.
          history.Push(history.lastDistance);
          made += history.lastLength;
        } else {
          const uint32_t symbol = 257 + random() % 4;
          const uint32_t distance = history.Back(symbol);
          const uint32_t lengthSymbol = random() % lz::LENGTH_CLASSES;
          const uint32_t bits = lz::LENGTH_EXTRA_BITS[lengthSymbol];
          const uint32_t extra = random() & ((1u << bits) - 1);
          // One step of growth is enough here: distances stay within the 32,768-byte window and
          // never reach 262,144.
          const uint32_t length = lz::LENGTH_BASE[lengthSymbol] + extra + 2 + (distance >= 16384);
          // The ring holds zeros until four distances have entered it, and a zero distance is
          // invalid, so a literal is written instead.
          if (distance == 0 || distance > have || length > room) {
            w.Literal('b');
            made += 1;
            continue;
          }
          w.Symbol(symbol);
          w.LengthSymbol(lengthSymbol);
          w.Bits(extra, bits);
          w.ExpectCopy(length, distance);
          history.lastLength = length;
          history.lastDistance = distance;
          history.Push(distance);
          made += length;
        }
      }
      w.EndBlock();
    }
    all = w.Expected();
    // all still begins with the entries before, so the last made bytes are this entry's own.
    expected.emplace_back(all.end() - int64_t(made), all.end());
    // The first entry starts the run; the later ones are solid and go on with its window.
    entries.push_back(EntryFor(w, expected.back(), kCode32K, e > 0));
    total += made;
  }
  const std::vector<LzOutcome> outcomes = DecodeLzRun(harness, entries);
  for (size_t e = 0; e < entries.size(); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(outcomes[e].result, 0);
    ExpectSameBytes(outcomes[e].output, expected[e]);
  }
}

}  // namespace
}  // namespace vzn
