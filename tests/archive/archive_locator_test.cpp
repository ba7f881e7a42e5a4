// Finding the archive header inside a larger file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "archive/reader_fixture.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::ReaderHarness;

// Filler that holds neither the magic nor anything that looks like a block.
Bytes Filler(size_t count) { return Bytes(count, 0xE5); }

// Every call of Locate in a test goes through the same harness and reader, so the tests that loop
// also check that one search leaves nothing behind that would falsify the next.
class ArchiveLocatorTest : public ::testing::Test {
 protected:
  // A failed open is reported with EXPECT because the ASSERT macros return without a value and so
  // cannot stand in a function that returns bool.
  bool Locate(const Bytes& bytes) {
    EXPECT_TRUE(harness.OpenArchive(bytes));
    return harness.reader.LocateArchive(harness.archiveFile);
  }

  ReaderHarness harness;
  // Bound to a member of harness, so it has to be declared after it.
  ArchiveReader& reader = harness.reader;
};

TEST_F(ArchiveLocatorTest, FindsTheHeaderBehindAProgramImageAndLeavesTheFileWhereItWas) {
  const Bytes bytes = testing::Concat({Filler(70000), testing::ArchiveHeader(0x0004), testing::EndBlock()});
  ASSERT_TRUE(harness.OpenArchive(bytes));
  // An arbitrary position, neither the start nor the header's offset, so that a search which
  // rewinds or stops at its find would show.
  ASSERT_EQ(SeekTo(harness.archiveFile, 1234, SEEK_FROM_START), 1234);
  ASSERT_TRUE(reader.LocateArchive(harness.archiveFile));
  EXPECT_EQ(reader.archiveOffset, 70000);
  EXPECT_EQ(reader.archiveHeaderSize, 25u);
  EXPECT_TRUE(reader.solid);
  EXPECT_FALSE(reader.encryptedHeaders || reader.multiVolume || reader.lastVolume || reader.hasArchiveComment ||
               reader.signedArchive);
  EXPECT_EQ(TellPosition(harness.archiveFile), 1234);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(ArchiveLocatorTest, EachArchiveFlagSetsItsProperty) {
  struct Case {
    uint16_t flag;
    bool ArchiveState::*property;
  };
  const Case cases[] = {{0x0004, &ArchiveState::solid},
                        {0x0008, &ArchiveState::multiVolume},
                        {0x0010, &ArchiveState::lastVolume},
                        {0x2000, &ArchiveState::signedArchive},
                        {0x0002, &ArchiveState::encryptedHeaders}};
  // Flags accumulate nowhere: once 0x0004 has set solid, the 0x0008 round expects solid to be
  // false again and multiVolume alone to be true.
  for (const Case& c : cases) {
    // Bits without a meaning in the reader ride along unnoticed.
    ASSERT_TRUE(Locate(testing::Concat({testing::ArchiveHeader(c.flag | 0x00C0), testing::EndBlock()})));
    for (const Case& other : cases) EXPECT_EQ(reader.*other.property, other.flag == c.flag) << std::hex << c.flag;
  }
}

// The magic sits 7 bytes into a header, so one found at offset 0 to 6 would put the header's start
// before the file. Finding nothing is an ordinary outcome and leaves the result code at 0.
TEST_F(ArchiveLocatorTest, AMagicInTheFirstSevenBytesIsNoCandidate) {
  for (size_t at = 0; at < 7; ++at) {
    Bytes bytes = Filler(64);
    std::memcpy(bytes.data() + at, "-vzn-", 5);
    EXPECT_FALSE(Locate(bytes)) << at;
    EXPECT_EQ(harness.resultCode, 0);
  }
}

TEST_F(ArchiveLocatorTest, CandidatesThatFailAreSkippedAndTheScanGoesOn) {
  Bytes wrongCheck = testing::ArchiveHeader(0);
  // The first two bytes hold the check value; one flipped bit makes it disagree with an otherwise
  // valid header.
  wrongCheck[0] ^= 1;
  Bytes wrongType = testing::ArchiveHeader(0);
  wrongType[2] = 'Q';
  // Sealed again after the change, so that the type byte is the only reason to reject it.
  wrongType = testing::Sealed(wrongType);
  // A size that does not cover the magic, sealed so that only the size is wrong.
  Bytes shortSize = testing::ArchiveHeader(0);
  // The magic takes bytes 7 to 11, so a header must be at least 12 bytes long to contain it.
  shortSize[5] = 11;
  const Bytes sealed = testing::Sealed(Bytes(shortSize.begin(), shortSize.begin() + 11));
  // The check is computed over just the 11 bytes that the size claims, then its two bytes are put
  // into the full header.
  std::copy(sealed.begin(), sealed.begin() + 2, shortSize.begin());
  const Bytes bytes = testing::Concat({Filler(100), wrongCheck, Filler(3), wrongType, shortSize,
                                       testing::ArchiveHeader(0x0010), testing::EndBlock()});
  ASSERT_TRUE(Locate(bytes));
  // The sum skips the filler and three rejected headers of 25 bytes each, giving 178. Only the
  // header there carries 0x0010, so lastVolume confirms which one was taken.
  EXPECT_EQ(reader.archiveOffset, 100 + 25 + 3 + 25 + 25);
  EXPECT_TRUE(reader.lastVolume);
}

TEST_F(ArchiveLocatorTest, TheScanCoversExactlyTheFirst196608Bytes) {
  const Bytes header = testing::ArchiveHeader(0);
  // With a 25-byte header this is 196583: its last byte is the last one scanned, and a start one
  // byte later pushes that byte out.
  const size_t lastFit = ARCHIVE_SCAN_LIMIT - header.size();
  ASSERT_TRUE(Locate(testing::Concat({Filler(lastFit), header, Filler(100)})));
  EXPECT_EQ(reader.archiveOffset, static_cast<int64_t>(lastFit));
  for (size_t start : {lastFit + 1, size_t{ARCHIVE_SCAN_LIMIT}, size_t{ARCHIVE_SCAN_LIMIT} + 5000}) {
    // The filler behind the header keeps it whole within the file, so only the scan limit can
    // reject it.
    EXPECT_FALSE(Locate(testing::Concat({Filler(start), header, Filler(100)}))) << start;
    EXPECT_EQ(harness.resultCode, 0);
  }
}

// A header at the very end of a short file must not be checked past the
// bytes that were read.
TEST_F(ArchiveLocatorTest, AHeaderRunningPastTheFileIsRejected) {
  Bytes header = testing::ArchiveHeader(0);
  header[5] = 0xFF;  // size 255 in a file of 45 bytes
  header = testing::Sealed(header);
  EXPECT_FALSE(Locate(testing::Concat({Filler(20), header})));
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(ArchiveLocatorTest, TooShortAFileHoldsNoArchive) {
  // At 17 bytes the magic is complete but the header is not; 24 is one byte short of a whole
  // header.
  for (size_t length : {0, 1, 17, 24}) {
    const Bytes header = testing::ArchiveHeader(0);
    EXPECT_FALSE(Locate(Bytes(header.begin(), header.begin() + length))) << length;
    EXPECT_EQ(harness.resultCode, 0);
  }
}

TEST_F(ArchiveLocatorTest, TheArchiveCommentIsReadAndCountedInTheHeaderSize) {
  const Bytes comment = testing::CommentBlock(0, Bytes{'H', 'e', 'l', 'l', 'o'});
  ASSERT_TRUE(Locate(testing::Concat({Filler(10), testing::ArchiveHeader(0x0020), comment, testing::EndBlock()})));
  EXPECT_TRUE(reader.hasArchiveComment);
  // The size spans the comment block as well as the 25 bytes of the header, whose flag 0x0020
  // announces that block.
  EXPECT_EQ(reader.archiveHeaderSize, 25 + comment.size());
  ASSERT_NE(reader.archiveComment, nullptr);
  EXPECT_STREQ(reader.archiveComment, "Hello");
  EXPECT_EQ(reader.archiveCommentLength, 5u);
}

TEST_F(ArchiveLocatorTest, AnEncryptedArchiveCommentAsksForTheDirectoryPassword) {
  harness.UsePasswords({"pw"});
  const Bytes comment = testing::Encrypted(testing::CommentBlock(0, Bytes{'H', 'i'}), "pw");
  // 0x0022 joins the comment flag 0x0020 with 0x0002 for encrypted headers.
  ASSERT_TRUE(Locate(testing::Concat({testing::ArchiveHeader(0x0022), comment})));
  EXPECT_EQ(reader.archiveHeaderSize, 25 + comment.size());
  EXPECT_STREQ(reader.archiveComment, "Hi");
  EXPECT_EQ(harness.passwords.calls, 1u);
}

// No password is supplied here. The search still returns true, but the comment stays out of the
// header size and the result code records the stop, so a caller has to look at both.
TEST_F(ArchiveLocatorTest, ADeclinedPromptForTheCommentStillFindsTheArchive) {
  const Bytes comment = testing::Encrypted(testing::CommentBlock(0, Bytes{'H', 'i'}), "pw");
  ASSERT_TRUE(Locate(testing::Concat({testing::ArchiveHeader(0x0022), comment})));
  EXPECT_EQ(reader.archiveHeaderSize, 25u);
  EXPECT_EQ(harness.resultCode, RESULT_STOPPED);
}

}  // namespace
}  // namespace vzn
