#include "unpack/bit_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "crypto/test_bytes.h"
#include "unpack/unpack_harness.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::UnpackHarness;

// Bit p of the stream is bit 31 - p % 32 of little-endian word p / 32.
uint32_t ReferenceWindow(const Bytes& bytes, uint64_t position) {
  uint32_t window = 0;
  for (uint64_t p = position; p < position + 32; ++p) {
    const uint8_t byte = bytes[p / 32 * 4 + 3 - p % 32 / 8];
    window = window << 1 | ((byte >> (7 - p % 8)) & 1);
  }
  return window;
}

BitReader& StartReader(UnpackHarness& harness, const Bytes& packed) {
  harness.OpenArchive(packed);
  harness.unpacker.Stream().packedLeft = int64_t(packed.size());
  return harness.StartBits();
}

// Opens `plain` as a stream whose last 64 bytes lie in a second volume part,
// so that the refill reaching them shows as a volume switch.
BitReader& StartWithLastBytesInNextPart(UnpackHarness& harness, const Bytes& plain) {
  harness.AddPart(Bytes(plain.end() - 64, plain.end()), 0, 0, false);
  harness.host.continuation = 1;
  return StartReader(harness, Bytes(plain.begin(), plain.end() - 64));
}

TEST(BitReaderTest, FirstBitIsBitSevenOfTheFourthByte) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes packed = {0x10, 0x20, 0x30, 0x80, 0x50, 0x60, 0x70, 0x01};
  BitReader& bits = StartReader(harness, packed);
  EXPECT_EQ(bits.Window(), 0x80302010u);
  EXPECT_EQ(bits.Window() >> 31, 1u);
  const uint8_t expected[] = {0x80, 0x30, 0x20, 0x10, 0x01, 0x70, 0x60, 0x50};
  for (uint8_t byte : expected) {
    EXPECT_EQ(bits.Window() >> 24, byte);
    bits.Skip(8);
  }
}

// Random skips over several refills, plain and through the decryption: a
// refill that loses, repeats or misaligns a word shows as a wrong window.
TEST(BitReaderTest, MatchesReferenceAcrossRefills) {
  const Bytes plain = testing_bytes::RandomBytes(70000, 7);
  for (uint32_t kind : {0u, 2u}) {
    SCOPED_TRACE(kind);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.host.encryption = kind;
    if (kind != 0) harness.UseKey(kind, "secret");
    const Bytes packed = kind ? testing::EncryptEntry(plain, kind, "secret") : plain;
    BitReader& bits = StartReader(harness, packed);
    std::mt19937 generator(11);
    const uint64_t end = plain.size() * 8 - 32;
    for (uint64_t position = 0; position <= end;) {
      ASSERT_EQ(bits.Window(), ReferenceWindow(plain, position)) << "bit " << position;
      const uint32_t n = generator() % 33;
      bits.Skip(n);
      position += n;
    }
  }
}

// A decoding loop works on a copy of the position and gives it back: the
// reader must go on exactly where the copy ended, refills included.
TEST(BitReaderTest, CursorCopiesContinueWhereTheyEnded) {
  const Bytes plain = testing_bytes::RandomBytes(70000, 9);
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  BitReader& bits = StartReader(harness, plain);
  std::mt19937 generator(13);
  const uint64_t end = plain.size() * 8 - 32 * 64;
  for (uint64_t position = 0; position <= end;) {
    BitCursor cursor = bits.Cursor();
    const uint32_t steps = generator() % 64;
    for (uint32_t i = 0; i < steps; ++i) {
      ASSERT_EQ(cursor.Window(), ReferenceWindow(plain, position)) << "bit " << position;
      const uint32_t n = generator() % 33;
      cursor.Skip(n);
      position += n;
    }
    bits.Resume(cursor);
    ASSERT_EQ(bits.Window(), ReferenceWindow(plain, position)) << "bit " << position;
    const uint32_t n = generator() % 33;
    bits.Skip(n);
    position += n;
  }
}

// The refill reads the next piece of the stream when the position enters
// the first of the kept words, and not a bit earlier: the read that ends a
// volume part switches to the next part right then.
TEST(BitReaderTest, RefillsWhenThePositionEntersTheKeptWords) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes plain = testing_bytes::RandomBytes(BitReader::FILL_BYTES + BitReader::REFILL_BYTES + 64, 5);
  BitReader& bits = StartWithLastBytesInNextPart(harness, plain);
  const uint64_t firstPartBits = (plain.size() - 64) * 8;
  const uint64_t refillPoint = uint64_t(BitReader::REFILL_INDEX) * 32;
  uint64_t position = 0;
  for (; position + 32 < refillPoint; position += 32) bits.Skip(32);
  bits.Skip(uint32_t(refillPoint - 1 - position));
  position = refillPoint - 1;
  EXPECT_EQ(harness.host.switches, 0);
  EXPECT_EQ(bits.Window(), ReferenceWindow(plain, position));
  bits.Skip(1);
  EXPECT_EQ(harness.host.switches, 1);
  for (position += 1; position + 32 <= firstPartBits; position += 32) {
    ASSERT_EQ(bits.Window(), ReferenceWindow(plain, position)) << "bit " << position;
    bits.Skip(32);
  }
}

// The next 64 bits at position p.
uint64_t ReferenceLook(const Bytes& bytes, uint64_t position) {
  return uint64_t(ReferenceWindow(bytes, position)) << 32 | ReferenceWindow(bytes, position + 32);
}

// A symbol loop's wide look: every look between steps of up to 64 bits sees
// the stream, across refills, and the reader goes on where the wide cursor
// ended.
TEST(BitReaderTest, WideCursorMatchesReferenceAcrossRefills) {
  const Bytes plain = testing_bytes::RandomBytes(70000, 17);
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  BitReader& bits = StartReader(harness, plain);
  std::mt19937 generator(19);
  const uint64_t end = plain.size() * 8 - 64 * 70;
  for (uint64_t position = 0; position <= end;) {
    WideBitCursor wide = bits.WideCursor();
    const uint32_t steps = generator() % 64;
    for (uint32_t i = 0; i < steps; ++i) {
      ASSERT_EQ(wide.Peek(), ReferenceLook(plain, position)) << "bit " << position;
      const uint32_t n = generator() % (WideBitCursor::MOST_BITS_BETWEEN_REFILLS + 1);
      wide.Consume(n);
      wide.RefillIfDue();
      position += n;
    }
    bits.Resume(wide);
    ASSERT_EQ(bits.Window(), ReferenceWindow(plain, position)) << "bit " << position;
    const uint32_t n = generator() % 33;
    bits.Skip(n);
    position += n;
  }
}

// The wide cursor refills at the same bit as a skip, so that a volume
// switch comes at the same point of the entry.
TEST(BitReaderTest, WideCursorRefillsWhereASkipWould) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes plain = testing_bytes::RandomBytes(BitReader::FILL_BYTES + BitReader::REFILL_BYTES + 64, 5);
  BitReader& bits = StartWithLastBytesInNextPart(harness, plain);
  const uint64_t firstPartBits = (plain.size() - 64) * 8;
  const uint64_t refillPoint = uint64_t(BitReader::REFILL_INDEX) * 32;
  WideBitCursor wide = bits.WideCursor();
  for (uint64_t position = 0; position + 1 < refillPoint; position += 64) {
    wide.Consume(uint32_t(std::min<uint64_t>(64, refillPoint - 1 - position)));
    wide.RefillIfDue();
  }
  EXPECT_EQ(harness.host.switches, 0);
  EXPECT_EQ(wide.Peek(), ReferenceLook(plain, refillPoint - 1));
  wide.Consume(1);
  wide.RefillIfDue();
  EXPECT_EQ(harness.host.switches, 1);
  for (uint64_t position = refillPoint; position + 64 <= firstPartBits; position += 64) {
    ASSERT_EQ(wide.Peek(), ReferenceLook(plain, position)) << "bit " << position;
    wide.Consume(64);
    wide.RefillIfDue();
  }
}

// Streams that end at every byte up to 64 before and after a refill's
// boundary, read past their end: the wide cursor sees what skips see, the
// stale words beyond a short read included.
TEST(BitReaderTest, WideCursorAndSkipsAgreeWhereTheStreamEnds) {
  const Bytes plain = testing_bytes::RandomBytes(BitReader::FILL_BYTES + 2 * BitReader::REFILL_BYTES, 23);
  for (uint32_t boundary : {BitReader::FILL_BYTES, BitReader::FILL_BYTES + BitReader::REFILL_BYTES}) {
    for (int32_t offset = -64; offset <= 64; ++offset) {
      SCOPED_TRACE(::testing::Message() << "end " << boundary << " + " << offset);
      const Bytes packed(plain.begin(), plain.begin() + int32_t(boundary) + offset);
      UnpackHarness skipping;
      UnpackHarness looking;
      ASSERT_TRUE(skipping.Ready() && looking.Ready());
      BitReader& bits = StartReader(skipping, packed);
      WideBitCursor wide = StartReader(looking, packed).WideCursor();
      std::mt19937 generator(boundary + uint32_t(offset));
      const uint64_t end = (uint64_t(boundary) + BitReader::REFILL_BYTES) * 8;
      for (uint64_t position = 0; position < end;) {
        ASSERT_EQ(uint32_t(wide.Peek() >> 32), bits.Window()) << "bit " << position;
        const uint32_t n = generator() % 33;
        bits.Skip(n);
        wide.Consume(n);
        wide.RefillIfDue();
        position += n;
      }
    }
  }
}

TEST(BitReaderTest, ReadsZerosBeyondAShortStream) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  BitReader& bits = StartReader(harness, {1, 2, 3, 4, 5, 6});
  bits.Skip(32);
  EXPECT_EQ(bits.Window(), 0x00000605u);
  bits.Skip(32);
  EXPECT_EQ(bits.Window(), 0u);
}

}  // namespace
}  // namespace vzn
