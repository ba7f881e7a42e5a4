// Comment blocks in their three encodings, and their framing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/archive_reader.h"
#include "archive/reader_fixture.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::ReaderHarness;

// Writes each code unit as two little-endian bytes without a terminator, the form in which a wide
// comment is stored.
Bytes Utf16(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) testing::PutLe16(bytes, unit);
  return bytes;
}

class CommentBlockTest : public ::testing::Test {
 protected:
  // Decodes the block; the text as a string, "(none)" for no text.
  std::string Decode(const Bytes& block) {
    char* text = nullptr;
    ok = harness.reader.DecodeCommentText(block.data(), text, length);
    // The text is copied before the release below, because the decoded buffer must not be read
    // after that. A null text maps to "(none)", which keeps it apart from an empty string.
    const std::string result = text != nullptr ? std::string(text) : "(none)";
    ReleaseCommentText(text);
    return result;
  }

  ReaderHarness harness;
  // Holds the return value of the latest Decode, as length holds its byte count; both are
  // overwritten by the next call.
  bool ok = false;
  uint32_t length = 0;
};

TEST_F(CommentBlockTest, ThirteenBytesAreAnEmptyComment) {
  // A header of 7 bytes and 6 fixed body bytes make 13, with no text behind them. This succeeds
  // with a null text and length 0, so callers must accept null without treating it as an error.
  EXPECT_EQ(Decode(testing::CommentBlock(0, {})), "(none)");
  EXPECT_TRUE(ok);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(CommentBlockTest, TheThreeEncodings) {
  struct Case {
    uint16_t flags;
    Bytes text;
    std::string expected;
  };
  // 0x0040 marks OEM text and 0x4000 UTF-16; with neither, the bytes pass through unchanged. When
  // both are set, OEM is used.
  const Case cases[] = {
      {0x0000, Bytes{'a', 'n', 's', 'i', ' ', 0xE9}, "ansi \xE9"},
      {0x0040, Bytes{'O', 'E', 'M', ' ', 't', 'e', 'x', 't'}, "OEM text"},
      {0x4000, Utf16(u"wide text"), "wide text"},
      {0x4040, Bytes{'o', 'e', 'm', ' ', 'w', 'i', 'n', 's'}, "oem wins"},
      // An odd byte after the last whole code unit is dropped.
      {0x4000, testing::Concat({Utf16(u"ab"), Bytes{'c'}}), "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(testing::CommentBlock(c.flags, c.text)), c.expected) << std::hex << c.flags;
    EXPECT_TRUE(ok);
    // The length counts bytes of the converted text without the terminator: "wide text" is stored
    // in 18 bytes and reported as 9.
    EXPECT_EQ(length, c.expected.size());
  }
}

#ifndef _WIN32
// The ANSI code page is UTF-8 here: converted comments grow and are kept whole.
TEST_F(CommentBlockTest, ConvertedCommentsAreNotCutWhenTheyGrow) {
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "\xC3\xBC";
  // Each 0x81 becomes two bytes of UTF-8, so 100 stored bytes give 200. The euro signs below grow
  // from two bytes each to three, 300 in all. An output buffer sized by the stored length would be
  // too small for either.
  EXPECT_EQ(Decode(testing::CommentBlock(0x0040, Bytes(100, 0x81))), umlauts);
  EXPECT_EQ(length, 200u);
  EXPECT_EQ(Decode(testing::CommentBlock(0x4000, Utf16(std::u16string(100, u'\u20AC')))),
            [] {
              std::string euros;
              for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
              return euros;
            }());
  EXPECT_EQ(length, 300u);
}
#endif

TEST_F(CommentBlockTest, BlocksThatCannotBeACommentAreDamaged) {
  const Bytes notAComment = testing::Block('Z', 0, Bytes(10, 'x'));
  // 13 + 8180 bytes make 8193, one more than is accepted. The last check of this test uses one
  // byte less, a block of exactly 8192, and expects all 8179 bytes of text.
  const Bytes tooLarge = testing::CommentBlock(0, Bytes(8192 - 12, 'x'));
  // The size field and the real length agree at 12, one byte short of the 13 that an empty comment
  // takes.
  const Bytes tooShort = testing::BlockWithSizeField('C', 0, 12, Bytes(5, 'x'));
  for (const Bytes* block : {&notAComment, &tooLarge, &tooShort}) {
    harness.resultCode = 0;
    EXPECT_EQ(Decode(*block), "(none)");
    EXPECT_FALSE(ok);
    EXPECT_EQ(harness.resultCode, RESULT_INVALID_DATA);
  }
  EXPECT_EQ(Decode(testing::CommentBlock(0, Bytes(8192 - 13, 'x'))).size(), 8192u - 13);
}

TEST_F(CommentBlockTest, ReadingReturnsTheBytesTheBlockOccupies) {
  const Bytes comment = testing::CommentBlock(0, Bytes{'n', 'o', 't', 'e'});
  // Five filler bytes in front make the position argument matter: a read from the start of the
  // file would not find the comment.
  ASSERT_TRUE(harness.OpenArchive(testing::Concat({Bytes(5, 0), comment})));
  // With a null record the text goes to the reader's archiveComment; with a record, as further
  // down, it goes into that record.
  EXPECT_EQ(harness.reader.ReadCommentBlock(5, nullptr), comment.size());
  EXPECT_STREQ(harness.reader.archiveComment, "note");

  harness.reader.encryptedHeaders = true;
  harness.UsePasswords({"pw"});
  const Bytes framed = testing::Encrypted(comment, "pw");
  ASSERT_TRUE(harness.OpenArchive(testing::Concat({Bytes(3, 0), framed})));
  ASSERT_EQ(SeekTo(harness.archiveFile, 3, SEEK_FROM_START), 3);
  testing::HeaderStep step;
  // The 17-byte comment is padded to 24 and gains the two-byte length, so 26 bytes are occupied.
  // The return value covers the framing and padding, not just the block's own size.
  // CURRENT_POSITION reads from where the seek left the file.
  EXPECT_EQ(harness.reader.ReadCommentBlock(CURRENT_POSITION, &step.record), framed.size());
  EXPECT_STREQ(step.record.comment, "note");
  EXPECT_EQ(step.record.commentLength, 4u);
  EXPECT_EQ(step.record.commentPosition, 3);
}

// The file ends inside the block: it was cut, which is damage.
TEST_F(CommentBlockTest, ACutBlockReturnsZeroAsDamage) {
  const Bytes comment = testing::CommentBlock(0, Bytes{'n', 'o', 't', 'e'});
  ASSERT_TRUE(harness.OpenArchive(Bytes(comment.begin(), comment.end() - 1)));
  EXPECT_EQ(harness.reader.ReadCommentBlock(0, nullptr), 0u);
  EXPECT_EQ(harness.resultCode, RESULT_INVALID_DATA);
  EXPECT_EQ(harness.reader.archiveComment, nullptr);
}

}  // namespace
}  // namespace vzn
