/*
 * Lists archives written by the fixture and checks both outputs of List: the entry records and the
 * summary in ArchiveInfo. ListAll opens the archive and then lists it into the shared result and
 * info, so a test reads those, or Names, after calling it. Tests that list more than once use a
 * holder of their own. The cases cover counts and totals, files split over volumes, repeated
 * names, and volumes that are lost or opened out of order.
 */
#include <gtest/gtest.h>

#include "archive/block_header.h"
#include "engine/engine_fixture.h"
#include "sys/result_code.h"

namespace vzn::testing {
namespace {

class ListingPassTest : public EngineTest {
 protected:
  // Open, List with the patterns, and the result code.
  int32_t ListAll(const std::string& path, std::initializer_list<const char*> patterns = {"*.*"}) {
    archive.Open(path.c_str());
    if (archive.GetResult() != 0) return archive.GetResult();
    ListHolder include(archive, LIST_KIND_PATTERNS, patterns);
    archive.List(include.get(), nullptr, nullptr, result.get(), &info);
    return archive.GetResult();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const EntryRecord* entry : result.Entries()) names.push_back(entry->name);
    return names;
  }

  // Base class parts are built before this member and destroyed after it, so archive outlives the
  // holder that is made from it.
  ListHolder result{archive, LIST_KIND_ENTRIES};
  ArchiveInfo info{};
};

// The shell's listing selects nothing and still walks the whole archive.
TEST_F(ListingPassTest, TheSlashListingIsEmptyAndStillFillsTheInformation) {
  ArchiveDescription signedArchive;
  signedArchive.extraFlags = ARCHIVE_SIGNED;
  signedArchive.items.push_back(StampedFile("a.txt", "alpha"));
  // The payload is given by lengths, 1 + 512 = 513 bytes, because a plain C string would end at
  // the first zero byte.
  RawBlock authenticity{BLOCK_AUTHENTICITY, 0, std::string(1, '\x0B') + std::string(512, '\0')};
  signedArchive.items.push_back(BlockChain{authenticity, {}});
  // Its block is certified by no key, which the check reports.
  EXPECT_EQ(ListAll(Write(signedArchive), {"/"}), 9034);
  EXPECT_TRUE(Names().empty());
  // Counts what the patterns selected: a.txt is in the archive, but "/" does not select it.
  EXPECT_EQ(info.fileCount, 0u);
  EXPECT_EQ(info.versionMajor, 1u);
  EXPECT_EQ(info.versionMinor, 1u);
  EXPECT_EQ(info.infoCode, 3u);
  EXPECT_EQ(info.signature.verified, 0);
  EXPECT_STREQ(info.signature.signerName, "");
}

TEST_F(ListingPassTest, FillsTheArchiveInformationFromTheListedFiles) {
  ArchiveDescription described;
  described.solid = true;
  described.archiveComment = CommentText{"about", CommentEncoding::Ansi};
  EntryDescription folderEntry = DirectoryEntry("Enu");
  folderEntry.comment = CommentText{"folder", CommentEncoding::Ansi};  // folders are not listed files
  described.items.push_back(folderEntry);
  EntryDescription stored = StampedFile("Enu\\a.txt", Pattern(400));
  stored.comment = CommentText{"file", CommentEncoding::Ansi};
  stored.infoCode = 7;
  described.items.push_back(stored);
  described.items.push_back(AuxiliaryWithZeroData(42, 0, 3));
  EntryDescription hidden = StampedFile("b.bin", Pattern(100));
  hidden.encryption = 2;
  hidden.password = "pw";
  hidden.version = 11;
  hidden.infoCode = 9;
  described.items.push_back(hidden);
  ASSERT_EQ(ListAll(Write(described)), 0);
  // The folder has a record of its own but is left out of fileCount below, hence three names and a
  // count of 2. The auxiliary block gives no record.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Enu\\", "Enu\\a.txt", "b.bin"}));
  const std::vector<const EntryRecord*> entries = result.Entries();
  EXPECT_EQ(entries[1]->methodCode, 0u);
  EXPECT_STREQ(entries[1]->comment, "file");
  EXPECT_EQ(info.fileCount, 2u);
  EXPECT_EQ(info.isVersion2, 1u);  // the stored entry's version 20 is the highest
  EXPECT_EQ(info.versionMajor, 2u);
  EXPECT_EQ(info.versionMinor, 0u);
  // Of the codes 7 and 9 the summary shows 9, which here is both the highest and the last.
  EXPECT_EQ(info.infoCode, 9u);
  EXPECT_EQ(info.encryption, 4u);
  EXPECT_EQ(info.commentFlags, 3u);
  EXPECT_EQ(info.auxValue, 42u);
  EXPECT_EQ(info.solid, 1u);
  EXPECT_EQ(info.dictionarySize, 32u);
  EXPECT_EQ(info.multiVolume, 0u);
  EXPECT_EQ(info.unpackedTotal, 500u);
  EXPECT_EQ(info.packedTotal, entries[1]->packedSize + entries[2]->packedSize);
  // A percentage cut to a whole number: a packed total of 512 bytes, for example, would give 51200
  // / 500 = 102.
  EXPECT_EQ(info.ratio, static_cast<uint32_t>(info.packedTotal * 100 / 500));
}

TEST_F(ListingPassTest, ASplitFileIsListedOnceWithItsPartsAddedUp) {
  ASSERT_EQ(ListAll(Write(ThreeVolumes())), 0);
  ASSERT_EQ(Names(), (std::vector<std::string>{"a.txt", "big.bin", "c.txt"}));
  EXPECT_EQ(result.Entries()[1]->packedSize, kBig.size());
  EXPECT_EQ(result.Entries()[1]->unpackedSize, kBig.size());
  EXPECT_EQ(info.multiVolume, 1u);
  EXPECT_EQ(info.fileCount, 3u);
  // A second listing of the same open archive starts at the first volume again.
  ListHolder again(archive, LIST_KIND_ENTRIES);
  ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
  archive.List(include.get(), nullptr, nullptr, again.get(), nullptr);
  EXPECT_EQ(again.get()->count, 3u);
}

// Only the file's own parts add up: a part whose file was not selected
// adds nothing to the entry listed before it.
TEST_F(ListingPassTest, ThePartsOfAnUnselectedFileAddToNothing) {
  ASSERT_EQ(ListAll(Write(ThreeVolumes()), {"a.txt"}), 0);
  ASSERT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
  // The five bytes are a.txt's own; adding big.bin's parts to the last listed entry would make
  // this larger.
  EXPECT_EQ(result.Entries()[0]->packedSize, 5u);
}

// Entries that repeat a name are no parts: each is listed, as extraction
// writes each, in a plain and in a solid archive.
TEST_F(ListingPassTest, EntriesOfTheSameNameAreListedEach) {
  for (const bool solid : {false, true}) {
    ArchiveDescription described;
    described.solid = solid;
    described.items.push_back(StampedFile("a.txt", "first"));
    described.items.push_back(StampedFile("a.txt", "the second"));
    described.items.push_back(StampedFile("b.txt", "beta"));
    ListHolder listed(archive, LIST_KIND_ENTRIES);
    ListHolder include(archive, LIST_KIND_PATTERNS, {"*.*"});
    archive.Open(Write(described).c_str());
    archive.List(include.get(), nullptr, nullptr, listed.get(), &info);
    ASSERT_EQ(archive.GetResult(), 0) << solid;
    std::vector<std::pair<std::string, uint64_t>> entries;
    for (const EntryRecord* entry : listed.Entries()) entries.emplace_back(entry->name, entry->unpackedSize);
    // The sizes tell the two a.txt entries apart, 5 and 10 bytes, where merging them as parts
    // would leave a single record.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, uint64_t>>{{"a.txt", 5}, {"a.txt", 10}, {"b.txt", 4}}))
        << solid;
    EXPECT_EQ(info.fileCount, 3u) << solid;
    archive.Close();
  }
}

TEST_F(ListingPassTest, AListingStopsQuietlyAtAMissingVolume) {
  const std::string path = Write(ThreeVolumes());
  ASSERT_TRUE(std::filesystem::remove(Native(folder.Path("test.002"))));
  EXPECT_EQ(ListAll(path), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "big.bin"}));
  // The size covers just the parts in the volumes that were read, so it falls short of the whole
  // file. The names lack c.txt, which the listing no longer reaches.
  EXPECT_LT(result.Entries()[1]->packedSize, kBig.size());
}

TEST_F(ListingPassTest, AListingBegunAtALaterVolumeMeetsAContinuedPart) {
  // The returned path is not used, as the test opens test.001 instead, a volume that starts in the
  // middle of a split file.
  Write(ThreeVolumes());
  EXPECT_EQ(ListAll(folder.Path("test.001")), RESULT_CONTINUATION_NOT_ALLOWED);
}

}  // namespace
}  // namespace vzn::testing
