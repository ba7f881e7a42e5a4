// The walk from block to block: entry, extension, comment, auxiliary,
// authenticity, end and unknown blocks, in plain and encrypted framing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "archive/reader_fixture.h"
#include "sys/file_time.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::FileFields;
using testing::ReaderHarness;

// 35 fixed bytes and the 11 of the name make the 46 that the test expects as headerSize. Numbers
// are stored low byte first: the leading 34 0F is read as the check 0x0F34.
const Bytes kFirstPayloadBlock = [] {
  Bytes block = {0x34, 0x0F, 0x44, 0x40, 0x07, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x14, 0x0B,
                 0x04, 0x90, 0x0E, 0xE0, 0xEF, 0x20, 0x00, 0x00, 0x00, 0xC1, 0x53, 0x87,
                 0x32, 0x60, 0x16, 0x00, 0x00, 0x0D, 0x40, 0x00, 0x00, 0x0B, 0x00};
  testing::Append(block, std::string("History.txt"));
  return block;
}();

// The archive starts at offset 0 of the test file, so this is also the size of its header.
// Expected positions below are built on it, for encrypted archives too, whose archive header stays
// plain.
constexpr int64_t kFirst = 25;  // the first block after the archive header

// packedSize is just the number stored in the block. No data follows it, so a test that walks past
// the entry has to append that many bytes itself.
Bytes File(const std::string& name, uint16_t flags = 0, uint64_t packedSize = 0) {
  FileFields fields;
  fields.name = name;
  fields.flags = flags;
  fields.packedSize = packedSize;
  return testing::FileBlock(fields);
}

// Expected times go through the same conversion as the reader's, so the test does not depend on
// the time zone of the machine.
FileTime LocalOf(FileTime utc) {
  FileTime local = utc;
  UtcFileTimeToLocal(utc, local);
  return local;
}

// Start may run several times in one test, as each call closes the previous file and sets the walk
// to the first block. It does not reset harness.resultCode, so loops that expect an error clear it
// themselves.
class HeaderWalkTest : public ::testing::Test {
 protected:
  // A plain archive of the given blocks after an archive header.
  void Start(const Bytes& blocks, uint16_t archiveFlags = 0) {
    ASSERT_TRUE(harness.StartWalk(Concat({testing::ArchiveHeader(archiveFlags), blocks})));
  }

  ReaderHarness harness;
  // Bound to a member of harness, so it must be declared after it.
  ArchiveReader& reader = harness.reader;
};

TEST_F(HeaderWalkTest, ThePayloadArchivesFirstBlockReadsAsDocumented) {
  // The 5728 filler bytes match the packed size stored in the block. That puts the end block at 25
  // + 46 + 5728 = 5799, where the walk must stand after the entry.
  Start(Concat({kFirstPayloadBlock, Bytes(5728, 0xAA), testing::EndBlock(), Bytes{1, 2, 3}}), 0x0004);
  auto step = harness.Next();
  ASSERT_TRUE(step->ok);
  const EntryRecord& r = step->record;
  EXPECT_STREQ(r.name, "History.txt");
  EXPECT_EQ(r.nameLength, 11u);
  EXPECT_EQ(r.blockType, uint32_t{'D'});
  EXPECT_EQ(r.isEntry, 1u);
  EXPECT_EQ(r.flags, 0x0740u);
  EXPECT_EQ(r.headerCrc, 0x0F34u);
  EXPECT_EQ(r.filterHeaderFlag, 0u);
  EXPECT_EQ(r.infoCode, 20u);
  EXPECT_EQ(r.version, 11u);
  EXPECT_EQ(r.method, 4u);
  EXPECT_EQ(r.crc, 0xEFE00E90u);
  EXPECT_EQ(r.attributes, 0x20u);
  EXPECT_EQ(r.dosTime, 0x328753C1u);
  EXPECT_EQ(r.packedSize, 5728u);
  EXPECT_EQ(r.unpackedSize, 16397u);
  EXPECT_EQ(r.encryption, 0u);
  EXPECT_EQ(r.hasExtendedTimes, 0u);
  EXPECT_EQ(r.comment, nullptr);
  EXPECT_EQ(r.blockPosition, kFirst);
  EXPECT_EQ(r.headerSize, 46u);
  // -1 marks a block the entry does not have; 0 would be a valid file position.
  EXPECT_EQ(r.dsBlockPosition, -1);
  EXPECT_EQ(r.laBlockPosition, -1);
  EXPECT_EQ(r.commentPosition, -1);
  EXPECT_EQ(reader.walkPosition, kFirst + 46 + 5728);
  // The end block stops the walk; the bytes after it are never read.
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(HeaderWalkTest, FindFirstEntrySetsTheDictionarySizeFromTheFirstEntry) {
  struct Case {
    uint16_t flags;
    uint32_t kib;
  };
  // Bits 8 to 11 of the flags are a shift applied to 32 KiB. 0x0740 holds 7 there, so 32 << 7 =
  // 4096; 0x0F00 holds 15, so 32 << 15 = 1048576.
  for (const Case& c : {Case{0x0000, 32}, Case{0x0740, 4096}, Case{0x0A00, 32768}, Case{0x0F00, 1048576}}) {
    // The second entry's flags would give 64 KiB, so a scan that let later entries overwrite the
    // size would fail here.
    Start(Concat({testing::AuxiliaryBlock(7, 0, 0), File("a", c.flags), File("b", 0x0100), testing::EndBlock()}));
    int64_t position = 0;
    ASSERT_TRUE(reader.FindFirstEntry(position));
    // The position is that of the entry, past the 32-byte auxiliary block, which the scan still
    // records in auxBlockSeen.
    EXPECT_EQ(position, kFirst + 32);
    EXPECT_EQ(reader.dictionarySize, c.kib) << std::hex << c.flags;
    EXPECT_FALSE(reader.continuationAllowed);
    EXPECT_TRUE(reader.auxBlockSeen);
  }
}

TEST_F(HeaderWalkTest, FindFirstEntryWithoutEntries) {
  Start(Concat({testing::AuxiliaryBlock(7, 0, 0), testing::EndBlock()}));
  // A value no scan could return, to show that a failed search leaves the caller's variable alone.
  // Finding no entry is not an error, so resultCode stays 0.
  int64_t position = -5;
  EXPECT_FALSE(reader.FindFirstEntry(position));
  EXPECT_EQ(position, -5);
  EXPECT_FALSE(reader.continuationAllowed);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(HeaderWalkTest, ADirectoryBlockGetsItsBackslashAndNoSizes) {
  Start(Concat({testing::DirectoryBlock("Enu", 0x10), testing::EndBlock()}));
  auto step = harness.Next();
  ASSERT_TRUE(step->ok);
  EXPECT_STREQ(step->record.name, "Enu\\");
  EXPECT_EQ(step->record.blockType, uint32_t{'V'});
  EXPECT_EQ(step->record.isEntry, 1u);
  EXPECT_EQ(step->record.attributes, 0x10u);
  EXPECT_EQ(step->record.packedSize, 0u);
  EXPECT_EQ(step->record.flags, 0u);
  // 7 bytes common to all blocks, 6 of directory fields and 3 of name. The backslash is added to
  // the record and is not part of the stored size.
  EXPECT_EQ(step->record.headerSize, 7u + 4 + 2 + 3);
  EXPECT_EQ(reader.walkPosition, kFirst + 16);
}

TEST_F(HeaderWalkTest, AnAuxiliaryBlockSkipsItsDataUnread) {
  // The two counts are in units of 512 and 2 bytes: 1 * 512 + 2 * 2 = 516 bytes to skip.
  Start(Concat({testing::AuxiliaryBlock(0xC0FFEE, 1, 2), Bytes(516, 'x'), testing::DirectoryBlock("after"),
                testing::EndBlock()}));
  auto aux = harness.Next();
  ASSERT_TRUE(aux->ok);
  EXPECT_EQ(aux->record.blockType, uint32_t{'X'});
  EXPECT_EQ(aux->record.isEntry, 0u);
  EXPECT_EQ(aux->record.headerSize, 32u);
  EXPECT_EQ(reader.walkPosition, kFirst + 32 + 516);
  EXPECT_TRUE(reader.auxBlockSeen);
  EXPECT_EQ(reader.auxValue, 0xC0FFEEu);
  auto after = harness.Next();
  ASSERT_TRUE(after->ok);
  EXPECT_STREQ(after->record.name, "after\\");
}

TEST_F(HeaderWalkTest, AuxiliaryCountsThatOverflowAreDamage) {
  struct Case {
    uint64_t a, b;
  };
  // Each case fails at another step. 2^56 * 512 and UINT64_MAX * 2 do not fit in 64 bits; 2^54 *
  // 512 and 2^62 * 2 both give 2^63, which fits unsigned but is one more than the largest signed
  // position.
  for (const Case& c : {Case{uint64_t{1} << 56, 0}, Case{0, UINT64_MAX}, Case{UINT64_MAX, UINT64_MAX},
                        Case{uint64_t{1} << 54, 0}, Case{0, uint64_t{1} << 62}}) {
    harness.resultCode = 0;
    Start(Concat({testing::AuxiliaryBlock(1, c.a, c.b), testing::EndBlock()}));
    EXPECT_FALSE(harness.Next()->ok) << c.a << " " << c.b;
    EXPECT_EQ(harness.resultCode, RESULT_INVALID_DATA);
    // A refused block leaves the walk where it was, not at a half-computed position.
    EXPECT_EQ(reader.walkPosition, kFirst);
  }
}

TEST_F(HeaderWalkTest, AFarButRepresentableSkipEndsTheWalkAtTheEndOfTheFile) {
  // 2^46 * 512 = 2^55 is a valid position, though far behind the end of this file. Finding no
  // bytes at all there counts as the normal end of the archive, unlike a block that is cut short.
  Start(Concat({testing::AuxiliaryBlock(1, uint64_t{1} << 46, 0), testing::EndBlock()}));
  ASSERT_TRUE(harness.Next()->ok);
  EXPECT_EQ(reader.walkPosition, kFirst + 32 + (int64_t{1} << 55));
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(HeaderWalkTest, AnUnknownBlockIsSkippedWithItsChain) {
  // Flag 0x8000 says that another block follows in the chain. The first two blocks carry it and
  // the 'Q' block does not, so all three are taken in one step and their sizes add up in
  // headerSize.
  const Bytes unknown = testing::Block('Z', 0x8000, Bytes(3, 0));
  const Bytes extension = testing::ExtensionBlock("SUVZ", Bytes(2, 0), 0x8000);
  const Bytes other = testing::Block('Q', 0, {});
  Start(Concat({unknown, extension, other, testing::DirectoryBlock("next"), testing::EndBlock()}));
  auto step = harness.Next();
  ASSERT_TRUE(step->ok);
  EXPECT_EQ(step->record.blockType, uint32_t{'Z'});
  EXPECT_EQ(step->record.isEntry, 0u);
  EXPECT_EQ(step->record.headerSize, unknown.size() + extension.size() + other.size());
  auto next = harness.Next();
  ASSERT_TRUE(next->ok);
  EXPECT_STREQ(next->record.name, "next\\");
}

TEST_F(HeaderWalkTest, SixtyFourBitSizesAreReadWhole) {
  FileFields fields;
  fields.name = "big.bin";
  // This flag adds 8 bytes, the upper halves of both sizes, so the fixed part grows from 35 to 43
  // bytes. Cut to 32 bits, the sizes below would read as 5 and 0.
  fields.flags = 0x0080;
  fields.packedSize = 0x100000005ull;
  fields.unpackedSize = 0x200000000ull;
  const Bytes block = testing::FileBlock(fields);
  ASSERT_EQ(block.size(), 43u + 7);
  // Five bytes stand in for more than 4 GiB of data. That is enough because the walk computes the
  // next position without reading the packed data.
  Start(Concat({block, Bytes(5, 0)}));
  auto step = harness.Next();
  ASSERT_TRUE(step->ok);
  EXPECT_STREQ(step->record.name, "big.bin");
  EXPECT_EQ(step->record.packedSize, 0x100000005ull);
  EXPECT_EQ(step->record.unpackedSize, 0x200000000ull);
  EXPECT_EQ(reader.walkPosition, kFirst + 50 + 0x100000005ll);
}

TEST_F(HeaderWalkTest, EncryptionKindFollowsTheFlags) {
  struct Case {
    uint16_t flags;
    uint32_t kind;
  };
  // When both flags are set, 0x0002 wins over 0x1000.
  for (const Case& c : {Case{0x0000, 0}, Case{0x0002, 1}, Case{0x1000, 2}, Case{0x1002, 1}}) {
    Start(File("f", c.flags));
    auto step = harness.Next();
    ASSERT_TRUE(step->ok);
    EXPECT_EQ(step->record.encryption, c.kind) << std::hex << c.flags;
  }
}

TEST_F(HeaderWalkTest, AnEntryFlagMarksTheArchiveSigned) {
  Start(Concat({File("a"), File("b", 0x2000)}));
  ASSERT_TRUE(harness.Next()->ok);
  // The mark is set when the walk reaches the flagged entry, so it is not known in advance from
  // the first one.
  EXPECT_FALSE(reader.signedArchive);
  ASSERT_TRUE(harness.Next()->ok);
  EXPECT_TRUE(reader.signedArchive);
}

TEST_F(HeaderWalkTest, AContinuedPartIsAcceptedOnlyWhenAllowed) {
  // Flag 0x0008 marks an entry whose data began in an earlier volume.
  Start(Concat({File("part", 0x0008, 3), Bytes(3, 0), testing::EndBlock()}));
  int64_t first = 0;
  ASSERT_TRUE(reader.FindFirstEntry(first));  // the scan itself allows it
  EXPECT_EQ(harness.resultCode, 0);
  // The scan allows a continued part for its own duration and then withdraws the permission, so
  // reading the same block again is refused.
  reader.walkPosition = first;
  auto refused = harness.Next();
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(harness.resultCode, RESULT_CONTINUATION_NOT_ALLOWED);
  harness.resultCode = 0;
  reader.walkPosition = first;
  reader.continuationAllowed = true;  // as after a volume switch
  auto accepted = harness.Next();
  ASSERT_TRUE(accepted->ok);
  EXPECT_STREQ(accepted->record.name, "part");
}

TEST_F(HeaderWalkTest, ExtensionAndCommentBlocksBelongToTheEntry) {
  const FileTime first[3] = {0x01D0000000000001ull, 0x01D0000000000002ull, 0x01D0000000000003ull};
  const FileTime second[3] = {0x01D1000000000001ull, 0x01D1000000000002ull, 0x01D1000000000003ull};
  // 0x8000 announces the extension chain and 0x0020 the comment block. In the file the chain comes
  // first, then the comment, then the packed data.
  const Bytes entry = File("doc.txt", 0x8020, 4);
  const Bytes times1 = testing::ExtendedTimesBlock(first[0], first[1], first[2], 0x8000);
  const Bytes ds1 = testing::ExtensionBlock("DSVZ", Bytes(4, 0), 0x8000);
  const Bytes times2 = testing::ExtendedTimesBlock(second[0], second[1], second[2], 0x8000);
  const Bytes ds2 = testing::ExtensionBlock("DSVZ", Bytes(4, 0), 0x8000);
  // Without 0x8000 this block ends the chain. The comment after it is read because of the entry's
  // own 0x0020 flag.
  const Bytes la = testing::ExtensionBlock("LAVZ", Bytes(4, 0));
  const Bytes comment = testing::CommentBlock(0, Bytes{'n', 'o', 't', 'e'});
  Start(Concat({entry, times1, ds1, times2, ds2, la, comment, Bytes{'d', 'a', 't', 'a'}, testing::EndBlock()}));
  auto step = harness.Next();
  ASSERT_TRUE(step->ok);
  const EntryRecord& r = step->record;
  const int64_t ds1At = kFirst + static_cast<int64_t>(entry.size() + times1.size());
  const int64_t laAt = ds1At + static_cast<int64_t>(ds1.size() + times2.size() + ds2.size());
  const int64_t commentAt = laAt + static_cast<int64_t>(la.size());
  EXPECT_EQ(r.hasExtendedTimes, 1u);
  // With repeated blocks the rules differ: the last times block wins, while the position of the
  // first "DSVZ" block is kept.
  EXPECT_EQ(r.creationTime, LocalOf(second[0]));
  EXPECT_EQ(r.lastAccessTime, LocalOf(second[1]));
  EXPECT_EQ(r.lastWriteTime, LocalOf(second[2]));
  EXPECT_EQ(r.dsBlockPosition, ds1At);
  EXPECT_EQ(r.laBlockPosition, laAt);
  EXPECT_EQ(r.commentPosition, commentAt);
  EXPECT_STREQ(r.comment, "note");
  EXPECT_EQ(r.commentLength, 4u);
  // headerSize covers everything from the entry to the end of its comment, so adding the 4 data
  // bytes gives the next block.
  EXPECT_EQ(r.headerSize, commentAt + static_cast<int64_t>(comment.size()) - kFirst);
  EXPECT_EQ(reader.walkPosition, kFirst + r.headerSize + 4);
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(HeaderWalkTest, TheAuthenticityBlockStopsTheWalkWhereItIs) {
  Bytes body(513, 0);
  body[0] = 11;
  const Bytes entry = File("a");
  Start(Concat({entry, testing::Block('A', 0, body), testing::EndBlock()}));
  ASSERT_TRUE(harness.Next()->ok);
  auto step = harness.Next();
  // The step fails although nothing is damaged: resultCode stays 0 and the walk stays on the block
  // instead of passing it. authBlockSeen tells this stop from a plain end.
  EXPECT_FALSE(step->ok);
  EXPECT_EQ(step->record.blockType, uint32_t{'A'});
  const int64_t at = kFirst + static_cast<int64_t>(entry.size());
  EXPECT_TRUE(reader.authBlockSeen);
  EXPECT_EQ(reader.authBlockPosition, at);
  EXPECT_EQ(reader.walkPosition, at);
  EXPECT_EQ(harness.resultCode, 0);
}

TEST_F(HeaderWalkTest, StoredNameLengthsAreCutToTheBlockAndTo270) {
  Bytes lying = File("short");
  // The name length is in the last two of the 35 fixed bytes. The block is 40 bytes long, so 200
  // is cut to 40 - 35 = 5.
  lying[33] = 200;  // claims 200 name bytes, holds 5
  const Bytes overlong = File(std::string(300, 'n'));
  Start(Concat({testing::Sealed(lying), overlong}));
  auto first = harness.Next();
  ASSERT_TRUE(first->ok);
  EXPECT_STREQ(first->record.name, "short");
  EXPECT_EQ(first->record.nameLength, 5u);
  auto second = harness.Next();
  ASSERT_TRUE(second->ok);
  EXPECT_EQ(std::string(second->record.name), std::string(270, 'n'));
  EXPECT_EQ(second->record.nameLength, 270u);
  // The limit of 270 applies to the name in the record. The size still counts all 300 stored
  // bytes, or the walk would land inside the name.
  EXPECT_EQ(second->record.headerSize, 35u + 300);
}

TEST_F(HeaderWalkTest, NamesThatNormaliseToNothingAreReportedEmpty) {
  // Both steps succeed with an empty name, so callers have to check for it. The directory does not
  // get its backslash in this case, as "\\" alone would name the root.
  Start(Concat({File("..\\..\\"), testing::DirectoryBlock("C:\\")}));
  auto file = harness.Next();
  ASSERT_TRUE(file->ok);
  EXPECT_EQ(file->record.name[0], '\0');
  auto directory = harness.Next();
  ASSERT_TRUE(directory->ok);
  EXPECT_EQ(directory->record.name[0], '\0');
}

TEST_F(HeaderWalkTest, DamagedBlocksEndTheWalkWithTheirCodes) {
  // Promises a further block, which the chain cases below then supply damaged.
  const Bytes entry = File("x", 0x8000);
  struct Case {
    const char* what;
    Bytes blocks;
    int32_t code;
  };
  // The size cases sit just under their limits: 34 of 35 bytes for a file block, 42 of 43 with
  // 64-bit sizes, 12 of 13 for a directory, and 23 of the 24 bytes that three 8-byte times take.
  const Case cases[] = {
      {"file block too short for its fields", testing::BlockWithSizeField('D', 0, 34, Bytes(27, 0)),
       RESULT_INVALID_DATA},
      {"64-bit file block too short", testing::BlockWithSizeField('D', 0x0080, 42, Bytes(35, 0)),
       RESULT_INVALID_DATA},
      {"directory block too short", testing::BlockWithSizeField('V', 0, 12, Bytes(5, 0)), RESULT_INVALID_DATA},
      {"auxiliary block too short", testing::Block('X', 0, Bytes(20, 0)), RESULT_INVALID_DATA},
      {"times block too short", Concat({entry, testing::ExtensionBlock("PHVZ", Bytes(23, 0))}),
       RESULT_INVALID_DATA},
      {"block size below 7", Bytes{0, 0, 'D', 0, 0, 3, 0}, RESULT_INVALID_DATA},
      {"wrong check in the chain", Concat({entry, Bytes{0, 0, 'I', 0, 0, 7, 0}}), RESULT_INVALID_DATA},
      {"entry cut short", Bytes(entry.begin(), entry.end() - 2), RESULT_INVALID_DATA},
      {"comment of another type",
       Concat({File("c", 0x0020), testing::Block('Z', 0, Bytes(8, 0))}), RESULT_INVALID_DATA},
      {"comment cut short", Concat({File("c", 0x0020), Bytes{1, 2, 3}}), RESULT_INVALID_DATA},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a code left by the one before could hide a missing error.
    harness.resultCode = 0;
    Start(c.blocks);
    EXPECT_FALSE(harness.Next()->ok) << c.what;
    EXPECT_EQ(harness.resultCode, c.code) << c.what;
  }
}

TEST_F(HeaderWalkTest, APackedSizeBeyondTheLargestPositionIsDamage) {
  // The first value is already too large for a signed position. The second fits by itself, but the
  // block starts at 25 and is 43 + 3 = 46 bytes long, and adding these 71 goes past INT64_MAX by
  // 31.
  for (uint64_t packedSize : {UINT64_MAX - 10, uint64_t{INT64_MAX} - 40}) {
    harness.resultCode = 0;
    Start(Concat({File("far", 0x0080, packedSize), testing::EndBlock()}));
    EXPECT_FALSE(harness.Next()->ok) << packedSize;
    EXPECT_EQ(harness.resultCode, RESULT_INVALID_DATA);
    EXPECT_EQ(reader.walkPosition, kFirst);
  }
}

class EncryptedWalkTest : public HeaderWalkTest {
 protected:
  // Archive flag 0x0002 says that the blocks after the archive header are encrypted, each one
  // framed separately.
  void StartEncrypted(const Bytes& blocks) { Start(blocks, 0x0002); }
};

TEST_F(EncryptedWalkTest, BlocksOccupyTheirLengthPrefixAndCipherBytes) {
  harness.UsePasswords({"pw"});
  const Bytes entry = testing::Encrypted(File("secret.txt", 0x8020, 10), "pw");
  const Bytes ds = testing::Encrypted(testing::ExtensionBlock("DSVZ", Bytes(3, 0)), "pw");
  const Bytes comment = testing::Encrypted(testing::CommentBlock(0, Bytes{'c'}), "pw");
  const Bytes directory = testing::Encrypted(testing::DirectoryBlock("dir"), "pw");
  const Bytes end = testing::Encrypted(testing::EndBlock(), "pw");
  // The ten data bytes go in without framing, since only header blocks carry the length prefix
  // here. Sizes and positions below therefore use the framed lengths of the blocks and the bare 10
  // of the data.
  StartEncrypted(Concat({entry, ds, comment, Bytes(10, 0xEE), directory, end}));
  auto file = harness.Next();
  ASSERT_TRUE(file->ok);
  EXPECT_STREQ(file->record.name, "secret.txt");
  EXPECT_EQ(file->record.headerSize, entry.size() + ds.size() + comment.size());
  EXPECT_EQ(file->record.dsBlockPosition, kFirst + static_cast<int64_t>(entry.size()));
  EXPECT_EQ(file->record.commentPosition, kFirst + static_cast<int64_t>(entry.size() + ds.size()));
  EXPECT_STREQ(file->record.comment, "c");
  EXPECT_EQ(reader.walkPosition, kFirst + file->record.headerSize + 10);
  auto dir = harness.Next();
  ASSERT_TRUE(dir->ok);
  EXPECT_STREQ(dir->record.name, "dir\\");
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, 0);
  // One answer serves all five blocks.
  EXPECT_EQ(harness.passwords.calls, 1u);
}

TEST_F(EncryptedWalkTest, AWrongPasswordIsAskedAgainAndTheWalkGoesOnAtTheSameBlock) {
  harness.UsePasswords({"first", "second"});
  StartEncrypted(Concat({testing::Encrypted(File("a"), "first"), testing::Encrypted(File("b"), "second"),
                         testing::Encrypted(testing::EndBlock(), "second")}));
  ASSERT_TRUE(harness.Next()->ok);
  // The kept password does not fit this block. The retry takes place inside this single call: the
  // reader asks again and reads the same block with the new answer, which then serves the end
  // block too.
  auto b = harness.Next();
  ASSERT_TRUE(b->ok);
  EXPECT_STREQ(b->record.name, "b");
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, 0);
  EXPECT_EQ(harness.passwords.calls, 2u);
}

TEST_F(EncryptedWalkTest, DecliningThePromptEndsTheWalkWith2926) {
  harness.UsePasswords({"wrong"});
  StartEncrypted(Concat({testing::Encrypted(File("a"), "pw"), testing::Encrypted(testing::EndBlock(), "pw")}));
  EXPECT_FALSE(harness.Next()->ok);
  EXPECT_EQ(harness.resultCode, RESULT_STOPPED);
  // The script counts a call when it gives an answer. The second prompt finds the list used up and
  // declines, so the count stays at 1.
  EXPECT_EQ(harness.passwords.calls, 1u);
}

}  // namespace
}  // namespace vzn
