// Plain and encrypted framing of single blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "archive/reader_fixture.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::ReaderHarness;

// The block is 7 + 4 + 2 + 3 = 16 bytes, exactly two cipher blocks, so its encrypted form needs no
// padding and has a stored length of 16.
const Bytes kDirectory = testing::DirectoryBlock("Enu");

class BlockReaderTest : public ::testing::Test {
 protected:
  // Opens the bytes as a new archive and reads its first block. To read a following block, a test
  // must call ReadBlock on the harness directly, since another Read would start over with a new
  // archive.
  bool Read(const Bytes& bytes, bool encrypted) {
    EXPECT_TRUE(harness.OpenArchive(bytes));
    return harness.reader.ReadBlock(harness.archiveFile, encrypted, storedLength);
  }
  const uint8_t* Buffer() const { return harness.reader.headerBuffer; }

  ReaderHarness harness;
  uint32_t storedLength = 0;
};

TEST_F(BlockReaderTest, PlainBlockIsReadWholeAndChecked) {
  // The end block behind the directory shows that the reader stops at the block's own size: the
  // position must be 16, not the end of the file.
  ASSERT_TRUE(Read(testing::Concat({kDirectory, testing::EndBlock()}), false));
  EXPECT_EQ(storedLength, kDirectory.size());
  EXPECT_EQ(0, std::memcmp(Buffer(), kDirectory.data(), kDirectory.size()));
  EXPECT_EQ(TellPosition(harness.archiveFile), static_cast<int64_t>(kDirectory.size()));
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(BlockReaderTest, NothingLeftEndsQuietlyInBothFramings) {
  for (bool encrypted : {false, true}) {
    // The code is cleared before each read, so that a result left by the previous round cannot
    // satisfy or spoil the check.
    harness.resultCode = 0;
    EXPECT_FALSE(Read({}, encrypted));
    EXPECT_EQ(harness.resultCode, 0);
  }
}

TEST_F(BlockReaderTest, DamagedPlainBlocksEndWithTheirCodes) {
  Bytes wrongCheck = kDirectory;
  // Only a check byte changes; the size stays right and the body complete, so the mismatch alone
  // has to end the read.
  wrongCheck[0] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t code;
  };
  // The first three cases run out of bytes, in the header or the body. The two size cases have 20
  // body bytes present, so they fail because a size below the 7-byte header cannot be a block, not
  // because the file is short.
  const Case cases[] = {
      {"1 header byte", Bytes(kDirectory.begin(), kDirectory.begin() + 1), RESULT_INVALID_DATA},
      {"6 header bytes", Bytes(kDirectory.begin(), kDirectory.begin() + 6), RESULT_INVALID_DATA},
      {"body cut short", Bytes(kDirectory.begin(), kDirectory.end() - 1), RESULT_INVALID_DATA},
      {"wrong check", wrongCheck, RESULT_INVALID_DATA},
      {"size 0", testing::BlockWithSizeField('V', 0, 0, Bytes(20, 0)), RESULT_INVALID_DATA},
      {"size 6", testing::BlockWithSizeField('V', 0, 6, Bytes(20, 0)), RESULT_INVALID_DATA},
  };
  for (const Case& c : cases) {
    harness.resultCode = 0;
    EXPECT_FALSE(Read(c.bytes, false)) << c.what;
    EXPECT_EQ(harness.resultCode, c.code) << c.what;
  }
}

TEST_F(BlockReaderTest, EncryptedBlockWithTheRightPasswordAsksOnce) {
  harness.UsePasswords({"pw"});
  const Bytes first = testing::Encrypted(kDirectory, "pw");
  ASSERT_TRUE(Read(testing::Concat({first, testing::Encrypted(testing::EndBlock(), "pw")}), true));
  // The stored length counts the cipher bytes without its own two-byte field: 18 framed bytes give
  // 16.
  EXPECT_EQ(storedLength, first.size() - 2);
  EXPECT_EQ(0, std::memcmp(Buffer(), kDirectory.data(), kDirectory.size()));
  // The second block goes through the same open file and reader, so the password accepted for the
  // first must still be in use; the call count below stays at 1.
  ASSERT_TRUE(harness.reader.ReadBlock(harness.archiveFile, true, storedLength));
  EXPECT_EQ(BlockType(Buffer()), BLOCK_END);
  EXPECT_EQ(harness.passwords.calls, 1u);
  EXPECT_EQ(harness.passwords.fileNames[0], "test.vzn");
}

TEST_F(BlockReaderTest, WrongPasswordAsksAgainForTheSameBlock) {
  harness.UsePasswords({"wrong", "also wrong", "pw"});
  ASSERT_TRUE(Read(testing::Encrypted(kDirectory, "pw"), true));
  EXPECT_EQ(0, std::memcmp(Buffer(), kDirectory.data(), kDirectory.size()));
  EXPECT_EQ(harness.passwords.calls, 3u);
  // Entry 2 belongs to the third prompt, which is handed the password that has just failed.
  EXPECT_EQ(harness.passwords.previous[2], "also wrong");
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(BlockReaderTest, DecliningOrHavingNoPromptEndsWith2926) {
  const Bytes framed = testing::Encrypted(kDirectory, "pw");
  harness.resultCode = 0;
  EXPECT_FALSE(Read(framed, true));  // no callback at all
  EXPECT_EQ(harness.resultCode, RESULT_STOPPED);
  // Both passwords fail and the list is then exhausted. The third prompt is recorded in previous
  // but not counted in calls, hence 2 and 3 below.
  harness.UsePasswords({"wrong", "wrong again"});
  harness.resultCode = 0;
  EXPECT_FALSE(Read(framed, true));
  EXPECT_EQ(harness.resultCode, RESULT_STOPPED);
  EXPECT_EQ(harness.passwords.calls, 2u);
  EXPECT_EQ(harness.passwords.previous.size(), 3u);  // the third prompt was declined
}

// With a wrong password the size field holds noise; sizes that cannot frame
// a block inside the L bytes count as a failed check, never as a block.
TEST_F(BlockReaderTest, DecryptedSizesOutsideTheStoredLengthFailTheCheck) {
  // The block is 7 + 9 = 16 bytes. Sizes 0, 1 and 6 are smaller than a header; 25 and 0xFFFF reach
  // past the 16 decrypted bytes.
  for (uint16_t size : {0, 1, 6, 25, 0xFFFF}) {
    const Bytes block = testing::BlockWithSizeField('V', 0, size, Bytes(9, 0));  // 16 bytes, L = 16
    harness.UsePasswords({"pw"});
    harness.passwords.calls = 0;
    harness.resultCode = 0;
    EXPECT_FALSE(Read(testing::Encrypted(block, "pw"), true)) << size;
    // The password is the right one, yet the bad size counts as a failed check and leads to
    // another prompt. With no password left that prompt is declined, so the code is RESULT_STOPPED
    // and not RESULT_INVALID_DATA.
    EXPECT_EQ(harness.resultCode, RESULT_STOPPED) << size;
  }
}

TEST_F(BlockReaderTest, DamagedEncryptedFramingEndsWithItsCode) {
  harness.UsePasswords({"pw"});
  const Bytes framed = testing::Encrypted(kDirectory, "pw");
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t code;
  };
  // These faults lie in the framing, so they are reported as damage although a correct password is
  // at hand. The case with length 6 supplies all six bytes, which leaves the length itself as the
  // reason.
  const Case cases[] = {
      {"1 length byte", Bytes{0x10}, RESULT_INVALID_DATA},
      {"cipher cut short", Bytes(framed.begin(), framed.end() - 1), RESULT_INVALID_DATA},
      {"length below a header", Bytes{6, 0, 1, 2, 3, 4, 5, 6}, RESULT_INVALID_DATA},
      {"length 0", Bytes{0, 0}, RESULT_INVALID_DATA},
  };
  for (const Case& c : cases) {
    harness.resultCode = 0;
    EXPECT_FALSE(Read(c.bytes, true)) << c.what;
    EXPECT_EQ(harness.resultCode, c.code) << c.what;
  }
}

}  // namespace
}  // namespace vzn
