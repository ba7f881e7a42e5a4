/*
 * Tests decoding of archive entries end to end, from packed bytes in volume files through optional
 * decryption to the output file, the running CRC and the result code. Most cases build a fresh
 * harness, give it archive bytes and an output, describe the entry with StoredEntry and then call
 * Decode. The harness must report Ready first, and files, parts and keys must be in place before
 * Decode runs. Afterwards the tests compare the result code with the output file, the stream's
 * counters and what the host recorded, such as volume switches and progress reports. Many cases
 * pin down which error is returned when a checksum mismatch coincides with another failure.
 */
#include "unpack/unpacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/test_bytes.h"
#include "unpack/unpack_harness.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::CrcOf;
using testing::EncryptEntry;
using testing::StoredEntry;
using testing::UnpackHarness;

// The value the stream's CRC still holds when no byte has been fed to it. An entry that yields no
// output passes the checksum only if its header carries this value.
constexpr uint32_t kEmptyCrc = 0xFFFFFFFF;
// The stored copy reads the packed data in chunks of this size.
constexpr size_t kChunk = Unpacker::COPY_BUFFER_SIZE;

// Count must not exceed bytes.size(), since the iterator range would otherwise run past the end.
Bytes Prefix(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

TEST(UnpackerTest, StoredEntryWritesItsUnpackedSize) {
  struct Case {
    const char* name;
    size_t packed;
    size_t unpacked;
  };
  // The sizes sit on and around the copy buffer: 3 * kChunk + 5 needs three full chunks and a rest
  // of 5 bytes. In the last row 1000 bytes are written and the other kChunk + 3464 packed bytes
  // must still be consumed.
  const Case cases[] = {
      {"empty", 0, 0},
      {"one chunk", 1000, 1000},
      {"exactly one buffer", kChunk, kChunk},
      {"several buffers", 3 * kChunk + 5, 3 * kChunk + 5},
      {"packed beyond unpacked", kChunk + 4464, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    const Bytes packed = testing_bytes::RandomBytes(c.packed, 3);
    harness.OpenArchive(packed, 40);
    harness.OpenOutput();
    // The CRC covers the unpacked size only, so surplus packed bytes must not enter it.
    EXPECT_EQ(harness.Decode(StoredEntry(c.packed, c.unpacked, CrcOf(packed, c.unpacked))), 0);
    EXPECT_EQ(harness.Output(), Prefix(packed, c.unpacked));
    EXPECT_EQ(harness.unpacker.Stream().bytesProduced, int64_t(c.unpacked));
    // Nothing may be left of the packed data, even where the output ended earlier.
    EXPECT_EQ(harness.unpacker.Stream().packedLeft, 0);
  }
}

TEST(UnpackerTest, DispatchesByVersionAndMethod) {
  struct Case {
    uint32_t version;
    uint32_t method;
    uint32_t encryption;
    bool crcOfData;  // else the CRC of nothing
    // Shows which code wins. With method 6 a CRC mismatch replaces the unknown method error, and
    // the encrypted form of the checksum error is used when encryption is set. An unknown version
    // keeps its own code even with a CRC that does not match the empty output.
    int32_t result;
    bool written;
  };
  const Case cases[] = {
      {11, 0, 0, true, 0, true},
      {20, 0, 0, true, 0, true},
      {20, 3, 0, false, 0, false},
      {20, 3, 0, true, RESULT_CHECKSUM_ERROR, false},
      {11, 3, 0, false, RESULT_INVALID_DATA, false},  // these bytes are no valid block header
      {11, 6, 0, false, RESULT_UNKNOWN_METHOD, false},
      {11, 6, 0, true, RESULT_CHECKSUM_ERROR, false},
      {11, 6, 1, true, RESULT_ENCRYPTED_CHECKSUM_ERROR, false},
      {12, 0, 0, true, RESULT_UNKNOWN_FORMAT, false},
      {0, 0, 0, false, RESULT_UNKNOWN_FORMAT, false},
  };
  const Bytes packed = testing_bytes::RandomBytes(48, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << " method " << c.method);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.OpenArchive(packed);
    harness.OpenOutput();
    const uint32_t crc = c.crcOfData ? CrcOf(packed, packed.size()) : kEmptyCrc;
    UnpackEntry entry = StoredEntry(packed.size(), packed.size(), crc);
    entry.version = c.version;
    entry.method = c.method;
    entry.encryption = c.encryption;
    EXPECT_EQ(harness.Decode(entry), c.result);
    EXPECT_EQ(harness.Output().size(), c.written ? packed.size() : 0u);
  }
}

TEST(UnpackerTest, StoredEntryContinuesOverThreeVolumes) {
  // Split into parts of 50000, 60001 and 39999 bytes, so the copy has to switch volumes twice.
  const Bytes data = testing_bytes::RandomBytes(150000, 9);
  for (bool lastCrcRight : {true, false}) {
    SCOPED_TRACE(lastCrcRight);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.OpenArchive(Prefix(data, 50000), 20);
    // The CRC of a part that continues is not held against the output: 0x1234 is wrong, yet the
    // run with the right last CRC returns 0.
    harness.AddPart(Bytes(data.begin() + 50000, data.begin() + 110001), 7, 0x1234, true);
    harness.AddPart(Bytes(data.begin() + 110001, data.end()), 13,
                    lastCrcRight ? CrcOf(data, data.size()) : 0x5678, false);
    harness.OpenOutput();
    // The packed size covers the first part only, while the unpacked size covers the whole entry.
    // The CRC here is right in both runs, so the failing run proves that the verdict comes from
    // the last part's header.
    UnpackEntry entry = StoredEntry(50000, data.size(), CrcOf(data, data.size()));
    entry.flags = testing::FLAG_CONTINUES;
    EXPECT_EQ(harness.Decode(entry), lastCrcRight ? 0 : RESULT_CHECKSUM_ERROR);
    EXPECT_EQ(harness.host.switches, 2);
    EXPECT_EQ(harness.Output(), data);
  }
}

TEST(UnpackerTest, FailedVolumeSwitchKeepsItsCode) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes data = testing_bytes::RandomBytes(1000, 2);
  harness.OpenArchive(data);
  harness.OpenOutput();
  // After 1000 of 5000 bytes the entry asks for a next volume, but no part was added. The code
  // from the failed switch must come back unchanged instead of a checksum error.
  UnpackEntry entry = StoredEntry(data.size(), 5000, 0);
  entry.flags = testing::FLAG_CONTINUES;
  EXPECT_EQ(harness.Decode(entry), 9952);
}

// Encrypted data decrypts as one run even where a volume part ends inside a
// cipher block; a wrong key shows only as a CRC mismatch.
TEST(UnpackerTest, EncryptedStoredEntry) {
  struct Case {
    uint32_t kind;
    const char* encryptedWith;
    const char* password;
    // With {1000, 37} the packed data is cut at offsets 1000 and 1037, and the third part takes
    // the rest.
    std::vector<size_t> parts;  // sizes of the packed parts but the last
    int32_t result;
  };
  const Case cases[] = {
      {1, "secret", "secret", {}, 0},
      {2, "secret", "secret", {}, 0},
      {2, "", "", {}, 0},
      {2, "secret", "secret", {1000, 37}, 0},
      {1, "secret", "wrong", {}, RESULT_ENCRYPTED_CHECKSUM_ERROR},
      {2, "secret", "wrong", {1000, 37}, RESULT_ENCRYPTED_CHECKSUM_ERROR},
  };
  const Bytes plain = testing_bytes::RandomBytes(70001, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " password " << c.password
                                      << " parts " << c.parts.size() + 1);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    const Bytes packed = EncryptEntry(plain, c.kind, c.encryptedWith);
    const uint32_t crc = CrcOf(plain, plain.size());
    size_t offset = 0;
    for (size_t part : c.parts) {
      const Bytes piece(packed.begin() + offset, packed.begin() + offset + part);
      if (offset == 0) harness.OpenArchive(piece, 3);
      else harness.AddPart(piece, 5, 0, true);
      offset += part;
    }
    const Bytes last(packed.begin() + offset, packed.end());
    // The offset is still 0 only when the entry has a single part, which then becomes the archive
    // itself. Otherwise this part closes the chain and carries the CRC that decides the result.
    if (offset == 0) harness.OpenArchive(last, 3);
    else harness.AddPart(last, 5, crc, false);
    harness.OpenOutput();
    harness.UseKey(c.kind, c.password);
    // Taken from the packed bytes rather than the plain ones, because encryption may change the
    // length.
    const uint64_t firstPart = c.parts.empty() ? packed.size() : c.parts[0];
    UnpackEntry entry = StoredEntry(firstPart, plain.size(), crc);
    entry.encryption = c.kind;
    if (!c.parts.empty()) entry.flags = testing::FLAG_CONTINUES;
    EXPECT_EQ(harness.Decode(entry), c.result);
    const Bytes output = harness.Output();
    // A wrong key still yields output of full length; only its content differs.
    ASSERT_EQ(output.size(), plain.size());
    EXPECT_EQ(output == plain, c.result == 0);
  }
}

TEST(UnpackerTest, UnknownEncryptionKindDecryptsNothing) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes packed = testing_bytes::RandomBytes(32, 8);
  harness.OpenArchive(packed);
  harness.UseKey(2, "secret");
  // ReadPacked is called directly here, without Decode to set up the entry, so the test sets the
  // bytes left and the encryption kind itself.
  harness.unpacker.Stream().packedLeft = 32;
  harness.host.encryption = 3;
  uint8_t buffer[32];
  // The full count is returned although the result code is set, so a caller cannot detect this
  // error from the count.
  EXPECT_EQ(harness.source.ReadPacked(harness.unpacker.Stream(), buffer, sizeof buffer), 32);
  EXPECT_EQ(harness.host.resultCode, RESULT_UNKNOWN_FORMAT);
  EXPECT_EQ(Bytes(buffer, buffer + 32), packed);
}

// Sizes from the headers that the file cannot back: the copy ends with the
// file and the CRC reports the damage.
TEST(UnpackerTest, TruncatedArchiveEndsWithCrcFailure) {
  struct Case {
    uint64_t packed;
    uint64_t unpacked;
    uint32_t encryption;
    int32_t result;
  };
  // The file holds only 5000 bytes in each row. The huge sizes guard the arithmetic: UINT64_MAX
  // turns into -1 when held as a signed 64-bit number, and the copy must still deliver those 5000
  // bytes.
  const Case cases[] = {
      {100000, 100000, 0, RESULT_CHECKSUM_ERROR},
      {uint64_t(1) << 62, 100000, 0, RESULT_CHECKSUM_ERROR},
      {UINT64_MAX, UINT64_MAX, 0, RESULT_CHECKSUM_ERROR},
      {100000, 100000, 2, RESULT_ENCRYPTED_CHECKSUM_ERROR},
  };
  const Bytes full = testing_bytes::RandomBytes(100000, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.packed << " / " << c.unpacked);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    const Bytes stored = c.encryption ? EncryptEntry(full, c.encryption, "secret") : full;
    harness.OpenArchive(Prefix(stored, 5000));
    // The key is set for the plain rows too; they must still come out undecrypted, because the
    // entry's encryption is 0.
    harness.UseKey(2, "secret");
    harness.OpenOutput();
    UnpackEntry entry = StoredEntry(c.packed, c.unpacked, CrcOf(full, full.size()));
    entry.encryption = c.encryption;
    EXPECT_EQ(harness.Decode(entry), c.result);
    const Bytes output = harness.Output();
    ASSERT_EQ(output.size(), 5000u);
    if (!c.encryption) {
      EXPECT_EQ(output, Prefix(full, 5000));
    }
  }
}

// A read that fails delivers nothing: no negative count reaches the CRC, the
// decryption or the output.
TEST(UnpackerTest, FailedReadDeliversNothing) {
  for (uint32_t encryption : {0u, 1u}) {
    SCOPED_TRACE(encryption);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.OpenArchive(testing_bytes::RandomBytes(4096, 1));
    // The handle from OpenArchive is closed before it is replaced, or it would leak. The new one
    // opens but refuses reads, so the failure occurs inside the copy.
    CloseFile(harness.host.archiveFile);
    harness.host.archiveFile = OpenFile(harness.Path("volume1").c_str(), "v");  // write only
    harness.UseKey(1, "secret");
    harness.OpenOutput();
    UnpackEntry entry = StoredEntry(4096, 4096, 0);
    entry.encryption = encryption;
    EXPECT_EQ(harness.Decode(entry), encryption ? RESULT_ENCRYPTED_CHECKSUM_ERROR : RESULT_CHECKSUM_ERROR);
    EXPECT_EQ(harness.unpacker.Stream().bytesProduced, 0);
    // The CRC is untouched, and since the entry's CRC of 0 differs from it, Decode ends with a
    // checksum error.
    EXPECT_EQ(harness.unpacker.Stream().crc, kEmptyCrc);
    EXPECT_TRUE(harness.Output().empty());
  }
}

TEST(UnpackerTest, ProgressReportsPercentAndChunk) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes data = testing_bytes::RandomBytes(2 * kChunk + kChunk / 4, 12);
  harness.OpenArchive(data);
  harness.OpenOutput();
  EXPECT_EQ(harness.Decode(StoredEntry(data.size(), data.size(), CrcOf(data, data.size()))), 0);
  // The data is 2.25 chunks long, so the reports come at 1 / 2.25 = 44.4, 2 / 2.25 = 88.8 and 100
  // percent, with fractions cut off.
  EXPECT_EQ(harness.host.percents, (std::vector<int32_t>{44, 88, 100}));
  const int32_t chunk = static_cast<int32_t>(kChunk);
  EXPECT_EQ(harness.host.chunks, (std::vector<int32_t>{chunk, chunk, chunk / 4}));
}

TEST(UnpackerTest, ProgressPercentIsTruncatedAndCapped) {
  struct Case {
    int64_t produced;
    int64_t unpacked;
    int32_t percent;
  };
  // An unpacked size of 0 gives 0 percent instead of a division by zero, and 300 of 200 is capped
  // from 150 to 100. The last row needs 64-bit arithmetic.
  const Case cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {1, 3, 33},
      {300, 200, 100},
      {int64_t(1) << 40, int64_t(1) << 41, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.produced, c.unpacked), c.percent) << c.produced << " / " << c.unpacked;
  }
}

// The chunk in hand is still written; the mismatching CRC of the partial
// output does not replace the stop.
TEST(UnpackerTest, StopFromProgressEndsAfterTheChunk) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  const Bytes data = testing_bytes::RandomBytes(3 * kChunk + 1000, 13);
  harness.OpenArchive(data);
  harness.OpenOutput();
  // The data needs more than three chunks, so a stop at the second report leaves a part that must
  // never be written.
  harness.host.stopAtReport = 2;
  EXPECT_EQ(harness.Decode(StoredEntry(data.size(), data.size(), CrcOf(data, data.size()))),
            RESULT_STOPPED);
  EXPECT_EQ(harness.host.percents.size(), 2u);
  EXPECT_EQ(harness.Output(), Prefix(data, 2 * kChunk));
}

TEST(UnpackerTest, DiscardChecksCrcAndWritesNothing) {
  const Bytes data = testing_bytes::RandomBytes(100000, 14);
  for (bool crcRight : {true, false}) {
    SCOPED_TRACE(crcRight);
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.OpenArchive(data);
    // No output is opened in this test, so an output file could only come from the decoder itself.
    // The bytes still count as produced and still go through the CRC.
    harness.host.discard = 1;
    const uint32_t crc = crcRight ? CrcOf(data, data.size()) : 0;
    EXPECT_EQ(harness.Decode(StoredEntry(data.size(), data.size(), crc)),
              crcRight ? 0 : RESULT_CHECKSUM_ERROR);
    EXPECT_EQ(harness.unpacker.Stream().bytesProduced, int64_t(data.size()));
    EXPECT_FALSE(FileExists(harness.Path("output").c_str()));
  }
}

// A full disk is told apart from other write failures, and either stands
// against the checksum verdict: the data may be whole, the output is not.
TEST(UnpackerTest, AFailedWriteReportsItsCauseAndStandsAgainstTheChecksum) {
  const Bytes data = testing_bytes::RandomBytes(1000, 15);
  for (bool crcRight : {true, false}) {
    SCOPED_TRACE(crcRight);
    const uint32_t crc = crcRight ? CrcOf(data, data.size()) : 0;
    UnpackHarness harness;
    ASSERT_TRUE(harness.Ready());
    harness.OpenArchive(data);
    // The file has to exist before it can be opened for reading; writes through that handle then
    // fail.
    harness.WriteFile("output", {});
    harness.host.outputFile = OpenFile(harness.Path("output").c_str(), "r");  // read only
    EXPECT_EQ(harness.Decode(StoredEntry(data.size(), data.size(), crc)), RESULT_ACCESS_DENIED);
    EXPECT_TRUE(harness.unpacker.WriteFailed());
#ifndef _WIN32
    UnpackHarness full;
    ASSERT_TRUE(full.Ready());
    full.OpenArchive(data);
    full.host.outputFile = OpenFile("\\dev\\full", "w");  // every write finds the disk full
    // Makes sure the device really opened, so that the failure below comes from the write and not
    // from a missing file.
    ASSERT_NE(full.host.outputFile, INVALID_FILE);
    EXPECT_EQ(full.Decode(StoredEntry(data.size(), data.size(), crc)), RESULT_DISK_FULL);
#endif
  }
}

}  // namespace
}  // namespace vzn
