/*
 * Builds archives from descriptions and checks the bytes that come out, block by block. Most tests
 * fill an ArchiveDescription, get the volumes as strings from Build, and use the ArchiveLayout
 * written alongside to find a block or its data with Find and cut it out with RangeBytes.
 * PlainBlock also undoes the header encryption, and CheckVerifies compares a block's stored check
 * with a computed one. The last tests write through sinks and files instead, to cover sizes above
 * 4 GiB, the names of a volume set and an archive placed behind existing bytes.
 */
#include "pack/container/archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/blowfish.h"
#include "crypto/entry_key.h"
#include "fs/temp_folder.h"
#include "pack/container/block_format.h"
#include "pack/container/block_framing.h"
#include "pack/container/entry_blocks.h"
#include "pack/le_bytes.h"

namespace vzn {
namespace {

// Takes int values so that bytes above 0x7F can be listed without a narrowing error. Zero bytes
// are kept, because the string carries its own length.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the values repeat only after 256 bytes, so
// data that is shifted or joined in the wrong order does not compare equal by chance.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// A failure is recorded here without ending the test, so the caller's comparison still runs.
uint32_t PlainCrc(const std::string& bytes) {
  uint32_t crc = 0;
  std::string error;
  EXPECT_TRUE(ContentCrc(bytes, &crc, &error));
  return crc;
}

// Builds the archive, failing the test (and giving no volumes) when the writer refuses.
std::vector<std::string> Build(const ArchiveDescription& archive, ArchiveLayout* layout = nullptr) {
  std::vector<std::string> volumes;
  std::string error;
  if (!BuildArchive(archive, &volumes, layout, &error)) ADD_FAILURE() << error;
  return volumes;
}

// The offset of a range counts from the start of its own volume, not from the start of the set.
std::string RangeBytes(const std::vector<std::string>& volumes, const LayoutRange& range) {
  return volumes[range.volume].substr(range.offset, range.size);
}

// The plain block of a range, decrypted when the archive hides its headers.
std::string PlainBlock(const std::vector<std::string>& volumes, const LayoutRange& range,
                       const std::string& directoryPassword = std::string()) {
  std::string bytes = RangeBytes(volumes, range);
  if (directoryPassword.empty() || range.type == BLOCK_ARCHIVE_HEADER) return bytes;
  // An encrypted block is stored as a two-byte length, which stays readable, followed by that many
  // encrypted bytes. The 7-byte end block, for example, is padded to 8 and takes 10 bytes in the
  // volume.
  const uint32_t length = static_cast<uint32_t>(GetLe(bytes, 0, 2));
  // Blowfish works on 8-byte blocks, so the length must be a multiple of 8.
  EXPECT_EQ(length % 8, 0u);
  EXPECT_EQ(length + 2u, bytes.size());
  BlowfishContext key;
  DeriveDirectoryKey(directoryPassword.data(), static_cast<uint32_t>(directoryPassword.size()),
                     key);
  BlowfishDecryptRun(reinterpret_cast<uint8_t*>(&bytes[2]), length, key);
  // The block's own size can be read only after decryption. It sits at offset 5 of the block,
  // behind the two length bytes, and tells where the block ends and the padding begins.
  const uint32_t size = static_cast<uint32_t>(GetLe(bytes, 2 + 5, 2));
  EXPECT_LE(size, length);
  EXPECT_EQ(bytes.find_first_not_of('\0', 2 + size), std::string::npos) << "zero padding";
  return bytes.substr(2, size);
}

// A block starts with a two-byte check, a type byte, two bytes of flags at offset 3 and two bytes
// of size at offset 5, 7 bytes in all.
uint16_t Flags(const std::string& block) { return static_cast<uint16_t>(GetLe(block, 3, 2)); }

// The size is compared first, so a wrong size field ends the test here and HeaderCheck does not
// read past the string.
bool CheckVerifies(const std::string& block) {
  const uint32_t size = static_cast<uint32_t>(GetLe(block, 5, 2));
  return size == block.size() &&
         GetLe(block, 0, 2) == HeaderCheck(reinterpret_cast<const uint8_t*>(block.data()), size);
}

// Fails the test when the range is missing but still returns a usable reference, so that the
// caller can go on. A range that is found lives in the layout: the reference must not be used
// after the layout has been rebuilt. The item is the index in the description's items, or -1 for
// the archive's own header and comment, and nth picks among several matches.
const LayoutRange& Find(const ArchiveLayout& layout, RangeKind kind, uint8_t type, int32_t item,
                        size_t nth = 0) {
  static const LayoutRange none{};
  const LayoutRange* range = FindRange(layout, kind, type, item, nth);
  EXPECT_NE(range, nullptr) << "type " << type << " item " << item << " nth " << nth;
  return range != nullptr ? *range : none;
}

// Every structure the format has, in one archive.
ArchiveDescription EveryStructure() {
  // Tests refer to the items by their index: 0 is the folder, 1 the file with extensions, 2 the
  // auxiliary block, 3 the raw chain and 4 the second file. Inserting an item moves the later
  // ones.
  ArchiveDescription archive;
  archive.solid = true;
  archive.archiveComment = CommentText{"archive comment", CommentEncoding::Ansi};
  EntryDescription folder = DirectoryEntry("Enu");
  folder.comment = CommentText{"folder", CommentEncoding::Utf16};
  archive.items.push_back(folder);
  EntryDescription file = FileEntry("Enu\\readme.txt", Pattern(300));
  file.extendedTimes = ExtendedTimes{1, 2, 3};
  file.extensions = {ExtensionBlock("DSVZ", "ds"), ExtensionBlock("QQQQ", "")};
  file.comment = CommentText{"file", CommentEncoding::Oem};
  archive.items.push_back(file);
  archive.items.push_back(AuxiliaryWithZeroData(7, 1, 2));
  archive.items.push_back(BlockChain{RawBlock{'Q', 0x0100, "head"}, {RawBlock{'I', 0, "ext"}}});
  archive.items.push_back(FileEntry("second.bin", Pattern(40)));
  return archive;
}

TEST(ArchiveWriter, WritesThePayloadArchiveHeaderAndEndBlock) {
  ArchiveDescription archive;
  archive.solid = true;
  const std::vector<std::string> volumes = Build(archive);
  ASSERT_EQ(volumes.size(), 1u);
  // The size 0x19 is 25: 7 bytes of block header, the 5 characters of -vzn- and a default tail of
  // 13 bytes.
  const std::string header =
      Bytes({0xDC, 0xAF, 0x52, 0x04, 0x00, 0x19, 0x00, 0x2D, 0x76, 0x7A, 0x6E, 0x2D, 0x0B}) +
      std::string(12, '\0');
  const std::string end = Bytes({0x3E, 0x2B, 0x53, 0x00, 0x00, 0x07, 0x00});
  EXPECT_EQ(volumes[0], header + end);
}

// Each case changes one setting of a default description, so the expected value is made up of that
// setting's bits alone.
TEST(ArchiveWriter, SetsTheArchiveFlagsThatTheDescriptionAsksFor) {
  const struct {
    void (*configure)(ArchiveDescription&);
    uint16_t flags;
  } cases[] = {
      {[](ArchiveDescription&) {}, 0x0000},
      {[](ArchiveDescription& s) { s.solid = true; }, 0x0004},
      {[](ArchiveDescription& s) { s.encryptedHeaders = true, s.directoryPassword = "d"; }, 0x0002},
      {[](ArchiveDescription& s) { s.multiVolume = true; }, 0x0018},
      {[](ArchiveDescription& s) { s.archiveComment = CommentText{"c"}; }, 0x0020},
      {[](ArchiveDescription& s) { s.extraFlags = 0x00C0; }, 0x00C0},
  };
  for (const auto& c : cases) {
    ArchiveDescription archive;
    c.configure(archive);
    // Without its tail the header is 12 bytes long and ends with the signature.
    archive.headerTail.clear();
    ArchiveLayout layout;
    const std::vector<std::string> volumes = Build(archive, &layout);
    ASSERT_EQ(volumes.size(), 1u);
    // The archive header stays plain even in the case with encrypted headers, so it can be read
    // without decryption.
    const std::string header = RangeBytes(volumes, Find(layout, RangeKind::Block, 'R', -1));
    EXPECT_EQ(header.size(), 12u);
    EXPECT_EQ(header.substr(7), "-vzn-");
    EXPECT_EQ(Flags(header), c.flags);
    EXPECT_TRUE(CheckVerifies(header));
  }
}

TEST(ArchiveWriter, LaysEveryBlockDownWithAValidCheckInPlainAndEncryptedFraming) {
  for (const std::string password : {"", "directory secret"}) {
    SCOPED_TRACE(password);
    ArchiveDescription archive = EveryStructure();
    archive.encryptedHeaders = !password.empty();
    archive.directoryPassword = password;
    ArchiveLayout layout;
    const std::vector<std::string> volumes = Build(archive, &layout);
    ASSERT_EQ(volumes.size(), 1u);

    // Collects one character for each range in file order: the type letter of a block, # for
    // packed data and * for auxiliary data.
    std::string types;
    uint64_t offset = 0;
    for (const LayoutRange& range : layout) {
      // Each range must begin where the one before it ended. Together with the final comparison
      // against the volume size, this proves that no byte lies outside the layout.
      EXPECT_EQ(range.offset, offset) << "ranges tile the volume";
      offset += range.size;
      if (range.kind != RangeKind::Block) {
        types += range.kind == RangeKind::PackedData ? '#' : '*';
        continue;
      }
      const std::string block = PlainBlock(volumes, range, password);
      EXPECT_TRUE(CheckVerifies(block)) << "block " << range.type;
      EXPECT_EQ(static_cast<uint8_t>(block[2]), range.type);
      types += static_cast<char>(range.type);
    }
    EXPECT_EQ(offset, volumes[0].size());
    // In order: archive header and comment, folder and its comment, file with three extensions,
    // comment and data, auxiliary block with data, the raw chain of two blocks, the second file
    // with data, and the end block.
    EXPECT_EQ(types, "RCVCDIIIC#X*QID#S");

    // Packed and auxiliary data are never part of the header encryption.
    EXPECT_EQ(RangeBytes(volumes, Find(layout, RangeKind::PackedData, 'D', 1)), Pattern(300));
    EXPECT_EQ(RangeBytes(volumes, Find(layout, RangeKind::AuxiliaryData, 'X', 2)),
              std::string(516, '\0'));
  }
}

TEST(ArchiveWriter, ReproducesAFileBlockOfThePayloadArchive) {
  EntryDescription entry = FileEntry("History.txt", ContentSource());
  entry.oemName = true;
  entry.method = 4;
  // Data that is already packed goes in as it is, so method 4 is accepted here without an encoder.
  // The CRC and the unpacked size must then be given too, since the contents are empty.
  entry.packed = ContentSource(std::string(5728, 'p'));
  entry.crc = 0xEFE00E90u;
  entry.unpackedSize = 16397;
  entry.dictionaryCode = 7;
  entry.dosTime = 0x328753C1u;
  ArchiveDescription archive;
  archive.items.push_back(entry);
  ArchiveLayout layout;
  std::vector<std::string> volumes = Build(archive, &layout);
  ASSERT_EQ(volumes.size(), 1u);
  // The size 0x2E is 46: 35 bytes up to and including the name length, then the 11 characters of
  // the name. The dictionary code 7 shows in the high byte of the flags, and 5728 is stored as 60
  // 16 00 00 at offset 25.
  const std::string expected =
      Bytes({0x34, 0x0F, 0x44, 0x40, 0x07, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x14, 0x0B,
             0x04, 0x90, 0x0E, 0xE0, 0xEF, 0x20, 0x00, 0x00, 0x00, 0xC1, 0x53, 0x87,
             0x32, 0x60, 0x16, 0x00, 0x00, 0x0D, 0x40, 0x00, 0x00, 0x0B, 0x00}) +
      "History.txt";
  const LayoutRange& block = Find(layout, RangeKind::Block, 'D', 0);
  EXPECT_EQ(RangeBytes(volumes, block), expected);
  const LayoutRange& data = Find(layout, RangeKind::PackedData, 'D', 0);
  EXPECT_EQ(data.offset, block.offset + 46);
  EXPECT_EQ(data.size, 5728u);

  // The same entry in the 64-bit layout: high halves, then the name at 43.
  std::get<EntryDescription>(archive.items[0]).wideSizes = true;
  volumes = Build(archive, &layout);
  // The 26 bytes from offset 7 stay as they were. Eight bytes follow for the high halves of the
  // two sizes, both zero here, so the block grows from 46 to 54 bytes (0x36) and the flags gain
  // 0x0080.
  const std::string wide = Bytes({0xF0, 0xDE, 0x44, 0xC0, 0x07, 0x36, 0x00}) +
                           expected.substr(7, 26) + std::string(8, '\0') + Bytes({0x0B, 0x00}) +
                           "History.txt";
  EXPECT_EQ(RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 0)), wide);
}

// The item order matters: in a solid archive the first file carries no solid flag, the directory
// carries none either, and the files after it do.
TEST(ArchiveWriter, StoresFilesAndDirectoriesWithTheirFields) {
  ArchiveDescription archive;
  archive.solid = true;
  EntryDescription first = FileEntry("a.txt", "alpha");
  first.attributes = 0x21;
  first.dosTime = 0x12345678;
  first.infoCode = 3;
  first.filterHeaderFlag = 1;
  archive.items.push_back(first);
  archive.items.push_back(DirectoryEntry("dir"));
  archive.items.push_back(FileEntry("b.txt", ""));
  EntryDescription flagged = FileEntry("c.txt", "c");
  flagged.extraFlags = 0x2000;
  archive.items.push_back(flagged);
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(archive, &layout);

  const std::string a = RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 0));
  EXPECT_EQ(Flags(a), 0u) << "the first file opens the solid group";
  EXPECT_EQ(a[7], 1);    // filter-header flag
  EXPECT_EQ(a[10], 3);   // info code
  EXPECT_EQ(a[11], 20);  // version of the stored method
  EXPECT_EQ(a[12], 0);   // method
  EXPECT_EQ(GetLe(a, 13, 4), PlainCrc("alpha"));
  EXPECT_EQ(GetLe(a, 17, 4), 0x21u);
  EXPECT_EQ(GetLe(a, 21, 4), 0x12345678u);
  // Packed and unpacked size are both 5, because a stored file is written unchanged.
  EXPECT_EQ(GetLe(a, 25, 4), 5u);
  EXPECT_EQ(GetLe(a, 29, 4), 5u);
  EXPECT_EQ(a.substr(33), Bytes({5, 0}) + "a.txt");
  EXPECT_EQ(RangeBytes(volumes, Find(layout, RangeKind::PackedData, 'D', 0)), "alpha");

  const std::string dir = RangeBytes(volumes, Find(layout, RangeKind::Block, 'V', 1));
  EXPECT_EQ(Flags(dir), 0u);
  EXPECT_EQ(GetLe(dir, 7, 4), ATTRIBUTE_DIRECTORY);

  const std::string b = RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 2));
  EXPECT_EQ(Flags(b), ENTRY_SOLID);
  EXPECT_EQ(GetLe(b, 13, 4), 0xFFFFFFFFu) << "the register of no bytes";
  EXPECT_EQ(Find(layout, RangeKind::PackedData, 'D', 2).size, 0u);
  // Extra flags are added to those the writer sets itself and do not replace them.
  EXPECT_EQ(Flags(RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 3))),
            ENTRY_SOLID | 0x2000);
}

TEST(ArchiveWriter, ChainsExtensionBlocksAndPutsTheCommentLast) {
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(EveryStructure(), &layout);
  const std::string file = RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 1));
  // Of the files in this archive this is the first, so the solid flag is absent although a folder
  // comes before it.
  EXPECT_EQ(Flags(file), BLOCK_EXTENSION_FOLLOWS | ENTRY_HAS_COMMENT)
      << "the solid group's first file";
  EXPECT_EQ(Flags(RangeBytes(volumes, Find(layout, RangeKind::Block, 'C', 1))), COMMENT_OEM_TEXT);
  EXPECT_EQ(Flags(RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 4))), ENTRY_SOLID);

  // The tag follows the 7-byte block header, and the three 64-bit times follow the tag at offsets
  // 11, 19 and 27.
  const std::string times = RangeBytes(volumes, Find(layout, RangeKind::Block, 'I', 1, 0));
  EXPECT_EQ(Flags(times), BLOCK_EXTENSION_FOLLOWS);
  EXPECT_EQ(times.substr(7, 4), "PHVZ");
  EXPECT_EQ(GetLe(times, 11, 8), 1u);
  EXPECT_EQ(GetLe(times, 19, 8), 2u);
  EXPECT_EQ(GetLe(times, 27, 8), 3u);
  const std::string ds = RangeBytes(volumes, Find(layout, RangeKind::Block, 'I', 1, 1));
  EXPECT_EQ(Flags(ds), BLOCK_EXTENSION_FOLLOWS);
  EXPECT_EQ(ds.substr(7), "DSVZds");
  const std::string last = RangeBytes(volumes, Find(layout, RangeKind::Block, 'I', 1, 2));
  // The flag for a following extension is clear on the last link, although the file's comment
  // block comes next. The comment is announced by the file block alone.
  EXPECT_EQ(Flags(last), 0u);
  EXPECT_EQ(last.substr(7), "QQQQ");

  const std::string head = RangeBytes(volumes, Find(layout, RangeKind::Block, 'Q', 3));
  // The writer adds the chain flag to the flags that the raw block was given.
  EXPECT_EQ(Flags(head), 0x0100 | BLOCK_EXTENSION_FOLLOWS);
  EXPECT_EQ(head.substr(7), "head");
  EXPECT_EQ(Flags(RangeBytes(volumes, Find(layout, RangeKind::Block, 'I', 3))), 0u);
  EXPECT_EQ(Flags(RangeBytes(volumes, Find(layout, RangeKind::Block, 'V', 0))), ENTRY_HAS_COMMENT);
}

TEST(ArchiveWriter, WritesCommentsInTheirEncoding) {
#ifdef _WIN32
  // The literal is split before the e, because e is a hexadecimal digit and would otherwise become
  // part of the escape.
  const std::string text =
      "Gr\xFC\xDF"
      "e";  // the ANSI code page 1252
#else
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // UTF-8
#endif
  const struct {
    CommentEncoding encoding;
    uint16_t flags;
    std::string stored;
  } cases[] = {
      {CommentEncoding::Ansi, 0, text},
      {CommentEncoding::Oem, COMMENT_OEM_TEXT,
       "Gr\x81\xE1"
       "e"},
      {CommentEncoding::Utf16, COMMENT_UTF16_TEXT, Bytes({'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0})},
  };
  for (const auto& c : cases) {
    ArchiveDescription archive;
    archive.archiveComment = CommentText{text, c.encoding};
    ArchiveLayout layout;
    const std::vector<std::string> volumes = Build(archive, &layout);
    // The archive header, the comment and the end block.
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[1].offset, layout[0].size) << "right after the archive header";
    const std::string block = RangeBytes(volumes, Find(layout, RangeKind::Block, 'C', -1));
    EXPECT_EQ(Flags(block), c.flags);
    // Six zero bytes stand between the block header and the text, which therefore starts at offset
    // 13.
    EXPECT_EQ(block.substr(7, 6), std::string(6, '\0'));
    EXPECT_EQ(block.substr(13), c.stored);
  }
}

TEST(ArchiveWriter, KeepsCommentBlocksWithin8192Bytes) {
  const struct {
    size_t textSize;
    // The limit covers the whole block. With 13 bytes in front, 8179 characters make exactly 8192
    // and are accepted, while 8180 make 8193 and are refused. An empty text is still written, as a
    // block of 13 bytes.
    bool accepted;
  } cases[] = {{0, true}, {8192 - 13, true}, {8192 - 12, false}};
  for (const auto& c : cases) {
    ArchiveDescription archive;
    archive.archiveComment = CommentText{std::string(c.textSize, 'c')};
    std::vector<std::string> volumes;
    std::string error;
    EXPECT_EQ(BuildArchive(archive, &volumes, nullptr, &error), c.accepted) << c.textSize;
    if (c.accepted) {
      // The comment block starts after the 25 bytes of the archive header, and its size field is 5
      // bytes further on.
      EXPECT_EQ(GetLe(volumes[0], 25 + 5, 2), 13 + c.textSize);
    }
  }
}

// The two counts are stored in the reverse order of the arguments: the last argument is at offset
// 16 and the one before it at 24.
TEST(ArchiveWriter, WritesTheAuxiliaryBlockAndItsData) {
  ArchiveDescription archive;
  archive.items.push_back(AuxiliaryWithZeroData(0xA1B2C3D4u, 1, 2));
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(archive, &layout);
  const std::string block = RangeBytes(volumes, Find(layout, RangeKind::Block, 'X', 0));
  ASSERT_EQ(block.size(), AUXILIARY_BLOCK_SIZE);
  EXPECT_EQ(block.substr(7, 5), std::string(5, '\0'));
  EXPECT_EQ(GetLe(block, 12, 4), 0xA1B2C3D4u);
  EXPECT_EQ(GetLe(block, 16, 8), 2u);  // B
  EXPECT_EQ(GetLe(block, 24, 8), 1u);  // A
  EXPECT_EQ(Find(layout, RangeKind::AuxiliaryData, 'X', 0).size, 516u);
}

// A 130-byte file over three volumes of 120 bytes: 25 bytes of archive header,
// 7 of end block and 40 of file block leave 48 bytes of data in each.
TEST(ArchiveWriter, SplitsAFileOverThreeVolumes) {
  ArchiveDescription archive;
  archive.multiVolume = true;
  archive.volumeSize = 120;
  const std::string contents = Pattern(130);
  archive.items.push_back(FileEntry("split", contents));
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(archive, &layout);
  ASSERT_EQ(volumes.size(), 3u);

  const uint16_t partFlags[] = {ENTRY_CONTINUES_IN_NEXT, ENTRY_CONTINUED_FROM_PREVIOUS | ENTRY_CONTINUES_IN_NEXT,
                                ENTRY_CONTINUED_FROM_PREVIOUS};
  // 130 bytes are 48 + 48 + 34. The last volume is shorter than the limit: 25 + 40 + 34 + 7 make
  // 106 bytes.
  const uint64_t partSizes[] = {48, 48, 34};
  std::string joined;
  for (uint32_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    EXPECT_LE(volumes[v].size(), 120u);
    const std::string header = volumes[v].substr(0, 25);
    EXPECT_EQ(Flags(header), v == 2 ? 0x0018 : 0x0008);
    EXPECT_EQ(volumes[v].substr(volumes[v].size() - 7),
              Bytes({0x3E, 0x2B, 0x53, 0x00, 0x00, 0x07, 0x00}));
    // The file has one block and one data range in each volume, so the nth match of item 0 is the
    // part in volume n.
    const LayoutRange& blockRange = Find(layout, RangeKind::Block, 'D', 0, v);
    const LayoutRange& dataRange = Find(layout, RangeKind::PackedData, 'D', 0, v);
    EXPECT_EQ(blockRange.volume, v);
    const std::string block = RangeBytes(volumes, blockRange);
    EXPECT_TRUE(CheckVerifies(block));
    EXPECT_EQ(Flags(block), partFlags[v]);
    // The packed size at offset 25 counts this part only, while the unpacked size at 29 is that of
    // the whole file.
    EXPECT_EQ(GetLe(block, 25, 4), partSizes[v]);
    EXPECT_EQ(GetLe(block, 29, 4), 130u);
    EXPECT_EQ(GetLe(block, 13, 4), PlainCrc(contents)) << "every part carries the whole file's CRC";
    EXPECT_EQ(dataRange.size, partSizes[v]);
    joined += RangeBytes(volumes, dataRange);
  }
  EXPECT_EQ(joined, contents);
}

TEST(ArchiveWriter, MovesAnEntryThatDoesNotFitToTheNextVolume) {
  ArchiveDescription archive;
  archive.multiVolume = true;
  archive.volumeSize = 120;
  // The block takes 38 bytes, its comment 19 and the data 20. With 25 for the archive header and 7
  // for the end block that is 109 of 120, and the 11 bytes left are too few for the directory's
  // 32-character name.
  EntryDescription first = FileEntry("one", Pattern(20));
  first.comment = CommentText{"remark"};
  archive.items.push_back(first);
  archive.items.push_back(DirectoryEntry("a directory name that needs room"));
  archive.items.push_back(AuxiliaryWithZeroData(1, 0, 10));
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(archive, &layout);
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(Find(layout, RangeKind::Block, 'C', 0).volume, 0u)
      << "the comment stays with its entry";
  EXPECT_EQ(Find(layout, RangeKind::Block, 'V', 1).volume, 1u);
  EXPECT_EQ(Find(layout, RangeKind::AuxiliaryData, 'X', 2).volume, 2u);
  EXPECT_EQ(Find(layout, RangeKind::Block, 'X', 2).volume, 2u);
  EXPECT_EQ(FindRange(layout, RangeKind::Block, 'D', 0, 1), nullptr) << "no split needed";
}

// Parts are cut at multiples of 16 bytes: of the 63 bytes of room only 48 are used. The 100 bytes
// of contents are padded to 112, which gives 48 + 48 + 16.
TEST(ArchiveWriter, SplitsEncryptedDataOnWholeCipherBlocks) {
  for (uint32_t kind : {1u, 2u}) {
    SCOPED_TRACE(kind);
    ArchiveDescription archive;
    archive.multiVolume = true;
    archive.volumeSize = 140;  // 63 bytes of room: parts of 48, 48 and 16
    const std::string contents = Pattern(100);
    EntryDescription entry = FileEntry("secret.bin", contents);
    entry.encryption = kind;
    entry.password = "entry password";
    archive.items.push_back(entry);
    ArchiveLayout layout;
    const std::vector<std::string> volumes = Build(archive, &layout);
    ASSERT_EQ(volumes.size(), 3u);

    std::string packed;
    for (uint32_t part = 0; part < 3; ++part) {
      const std::string block = RangeBytes(volumes, Find(layout, RangeKind::Block, 'D', 0, part));
      EXPECT_EQ(Flags(block) & (ENTRY_ENCRYPTED_KIND_1 | ENTRY_ENCRYPTED_KIND_2),
                kind == 1 ? ENTRY_ENCRYPTED_KIND_1 : ENTRY_ENCRYPTED_KIND_2);
      // The packed size includes the padding and the unpacked size does not, so a reader can tell
      // the 12 extra bytes from the contents.
      EXPECT_EQ(GetLe(block, 25, 4), part < 2 ? 48u : 16u);
      EXPECT_EQ(GetLe(block, 29, 4), 100u);
      EXPECT_EQ(GetLe(block, 13, 4), PlainCrc(contents)) << "the CRC of the plain data";
      packed += RangeBytes(volumes, Find(layout, RangeKind::PackedData, 'D', 0, part));
    }
    ASSERT_EQ(packed.size(), 112u);
    // The parts are joined before they are decrypted in a single run, and the padding must come
    // out as zeros.
    AesDecryptContext key;
    ASSERT_EQ(DeriveEntryKey("entry password", 14, kind, key), 1);
    ASSERT_EQ(DecryptPacked(reinterpret_cast<uint8_t*>(&packed[0]), 112, kind, key), 0);
    EXPECT_EQ(packed, contents + std::string(12, '\0'));
  }
}

TEST(ArchiveWriter, EncryptsEveryHeaderOfEveryVolumeButTheArchiveHeader) {
  ArchiveDescription archive = EveryStructure();
  archive.encryptedHeaders = true;
  archive.directoryPassword = "dir";
  archive.multiVolume = true;
  // The data alone, 516 auxiliary bytes and 300 + 40 bytes of files, exceeds 700, so the archive
  // needs more than one volume.
  archive.volumeSize = 700;
  ArchiveLayout layout;
  const std::vector<std::string> volumes = Build(archive, &layout);
  ASSERT_GT(volumes.size(), 1u);
  for (const LayoutRange& range : layout) {
    if (range.kind != RangeKind::Block) continue;
    const std::string stored = RangeBytes(volumes, range);
    const std::string plain = PlainBlock(volumes, range, "dir");
    EXPECT_TRUE(CheckVerifies(plain)) << range.volume << " " << range.type;
    if (range.type != BLOCK_ARCHIVE_HEADER) {
      EXPECT_EQ(stored.find(plain), std::string::npos);
    }
  }
  EXPECT_EQ(Flags(volumes[0].substr(0, 25)),
            ARCHIVE_ENCRYPTED_HEADERS | ARCHIVE_SOLID | ARCHIVE_MULTI_VOLUME | ARCHIVE_HAS_COMMENT);
  EXPECT_EQ(Flags(volumes[1].substr(0, 25)),
            ARCHIVE_ENCRYPTED_HEADERS | ARCHIVE_SOLID | ARCHIVE_MULTI_VOLUME)
      << "the archive comment is the first volume's";
  // The 7 bytes of the end block are padded to 8, and the length in front makes 10. The volume's
  // last 10 bytes therefore begin with 8, 0.
  EXPECT_EQ(volumes.back().substr(volumes.back().size() - 10, 2), Bytes({8, 0}))
      << "a framed end block";
}

// Each case spoils one setting of an archive that holds a single small file, so the refusal must
// come from that setting. A refusal also has to leave an error text.
TEST(ArchiveWriter, RefusesWhatTheFormatCannotHold) {
  const struct {
    const char* what;
    void (*configure)(ArchiveDescription&);
  } cases[] = {
      {"dictionary code",
       [](ArchiveDescription& s) { std::get<EntryDescription>(s.items[0]).dictionaryCode = 16; }},
      {"encryption kind",
       [](ArchiveDescription& s) { std::get<EntryDescription>(s.items[0]).encryption = 3; }},
      {"entry password",
       [](ArchiveDescription& s) {
         auto& e = std::get<EntryDescription>(s.items[0]);
         e.encryption = 1;
         e.password.assign(272, 'p');
       }},
      {"method without encoder",
       [](ArchiveDescription& s) { std::get<EntryDescription>(s.items[0]).method = 1; }},
      {"empty directory password", [](ArchiveDescription& s) { s.encryptedHeaders = true; }},
      {"volume too small", [](ArchiveDescription& s) { s.multiVolume = true, s.volumeSize = 31; }},
      {"entry larger than a volume",
       [](ArchiveDescription& s) { s.multiVolume = true, s.volumeSize = 60; }},
      {"name too long",
       [](ArchiveDescription& s) {
         // The block size is a 16-bit field, which ends at 65535.
         std::get<EntryDescription>(s.items[0]).name.assign(70000, 'n');
       }},
      {"header tail too long", [](ArchiveDescription& s) { s.headerTail.assign(65524, 't'); }},
  };
  for (const auto& c : cases) {
    ArchiveDescription archive;
    // Added before configure runs, because several cases change items[0].
    archive.items.push_back(FileEntry("f", "data"));
    c.configure(archive);
    std::vector<std::string> volumes;
    std::string error;
    EXPECT_FALSE(BuildArchive(archive, &volumes, nullptr, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// A sink that keeps the first bytes of each volume and counts the rest.
class CountingSink : public VolumeSink {
 public:
  bool BeginVolume(uint32_t, std::string*) override {
    // Must come before the first Write of a volume, which appends to the last element of both
    // vectors.
    heads.emplace_back();
    sizes.push_back(0);
    return true;
  }
  bool Write(const uint8_t* bytes, size_t count, std::string*) override {
    // After 200 bytes a write of 100 keeps 56, and once 256 are reached it keeps none. The inner
    // minimum stops the unsigned subtraction from wrapping when the volume is already longer.
    const size_t keep =
        std::min(count, static_cast<size_t>(kKept - std::min<uint64_t>(sizes.back(), kKept)));
    heads.back().append(reinterpret_cast<const char*>(bytes), keep);
    sizes.back() += count;
    return true;
  }
  bool EndVolume(std::string*) override { return true; }

  static constexpr uint64_t kKept = 256;
  std::vector<std::string> heads;
  std::vector<uint64_t> sizes;
};

TEST(ArchiveWriter, ChoosesTheWideLayoutForAFileAbove4GiB) {
  // Chosen so that both halves are easy to tell apart: the low 32 bits are 16 and the high 32 bits
  // are 1.
  const uint64_t size = (uint64_t{1} << 32) + 16;
  // The contents are produced on request in pieces, so neither the source nor the counting sink
  // holds 4 GiB in memory.
  EntryDescription entry =
      FileEntry("huge", ContentSource(size, [](uint64_t, uint8_t* out, size_t count) {
                  std::memset(out, 0, count);
                  return true;
                }));
  entry.crc = 0x12345678;  // spares the test a pass over 4 GiB
  ArchiveDescription archive;
  archive.items.push_back(entry);
  CountingSink sink;
  ArchiveLayout layout;
  std::string error;
  ASSERT_TRUE(WriteArchive(archive, sink, &layout, &error)) << error;
  // The file block follows the archive header. It is 47 bytes long: 43 up to the name in the wide
  // layout and 4 for the name, well within the 256 bytes that the sink keeps.
  const std::string block = sink.heads[0].substr(25, 47);
  EXPECT_TRUE(CheckVerifies(block));
  EXPECT_EQ(Flags(block), ENTRY_LARGE_SIZES);
  EXPECT_EQ(GetLe(block, 25, 4), 16u);
  EXPECT_EQ(GetLe(block, 33, 4), 1u);
  EXPECT_EQ(GetLe(block, 37, 4), 1u);
  EXPECT_EQ(block.substr(41), Bytes({4, 0}) + "huge");
  EXPECT_EQ(sink.sizes[0], 25 + 47 + size + 7);
  EXPECT_EQ(Find(layout, RangeKind::PackedData, 'D', 0).size, size);
}

TEST(ArchiveWriter, LetsTestsPatchABlockAndResealIt) {
  ArchiveDescription archive;
  archive.items.push_back(DirectoryEntry("d"));
  ArchiveLayout layout;
  std::vector<std::string> volumes = Build(archive, &layout);
  const LayoutRange& range = Find(layout, RangeKind::Block, 'V', 0);
  // Changes only the size field, so the stored check is out of date until ResealBlock writes a new
  // one over the 5 bytes that the field now claims.
  PutLe(&volumes[0], range.offset + 5, 5, 2);  // a size below the block header
  std::string patched = RangeBytes(volumes, range);
  EXPECT_NE(GetLe(patched, 0, 2), HeaderCheck(reinterpret_cast<const uint8_t*>(patched.data()), 5));
  ASSERT_TRUE(ResealBlock(&volumes[0], range.offset));
  patched = RangeBytes(volumes, range);
  EXPECT_EQ(GetLe(patched, 0, 2), HeaderCheck(reinterpret_cast<const uint8_t*>(patched.data()), 5));
  // From here only 6 bytes are left, fewer than the 7 of a block header, so there is no block to
  // reseal.
  EXPECT_FALSE(ResealBlock(&volumes[0], volumes[0].size() - 6));
}

TEST(ArchiveWriter, StreamsVolumesToFilesNamedAsASet) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string contents = Pattern(5000);
  const std::string source = folder.Path("source.bin");
  std::string error;
  // Used here to put plain bytes into one file: a list with a single volume is written to the
  // given path itself.
  ASSERT_TRUE(WriteVolumeFiles({contents}, source, &error)) << error;
  ContentSource fromFile;
  ASSERT_TRUE(FileContent(source, &fromFile, &error)) << error;

  ArchiveDescription archive;
  archive.multiVolume = true;
  // With 25 + 7 bytes for the volume and 43 for the file block, 1973 bytes of data fit into each.
  // 5000 bytes make 1973 + 1973 + 1054, hence three volumes.
  archive.volumeSize = 2048;
  archive.items.push_back(FileEntry("data.bin", fromFile));
  const std::string first = folder.Path("set.exe");
  ASSERT_TRUE(WriteArchiveFiles(archive, first, nullptr, &error)) << error;

  // The same archive is built in memory from a string. Equal bytes show that neither the file as a
  // source nor the files as a target change the result.
  std::get<EntryDescription>(archive.items[0]).contents = contents;
  const std::vector<std::string> expected = Build(archive);
  ASSERT_EQ(expected.size(), 3u);
  const char* names[] = {"set.exe", "set.001", "set.002"};
  for (size_t v = 0; v < expected.size(); ++v) {
    ContentSource written;
    ASSERT_TRUE(FileContent(folder.Path(names[v]), &written, &error)) << error;
    std::string bytes(static_cast<size_t>(written.Size()), '\0');
    ASSERT_TRUE(written.Read(0, reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size()));
    EXPECT_EQ(bytes, expected[v]) << names[v];
  }
  // The set must end with the third file.
  EXPECT_FALSE(FileExists(folder.Path("set.003").c_str()));
}

TEST(ArchiveWriter, WritesASingleVolumeBehindWhatAnOpenFileHolds) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  const std::string path = folder.Path("installer.exe");
  ArchiveDescription archive;
  archive.items.push_back(FileEntry("f", "data"));
  std::string error;
  const FileHandle file = OpenFile(path.c_str(), "w");
  ASSERT_NE(file, INVALID_FILE);
  // The archive must begin behind these 4 bytes and leave them as they are.
  ASSERT_EQ(WriteBytes(file, "STUB", 4), 4);
  HandleVolumeSink sink(file);
  EXPECT_TRUE(WriteArchive(archive, sink, nullptr, &error)) << error;
  // Volume 0 has been written, and a second one has no file to go to, so the sink refuses it.
  EXPECT_FALSE(sink.BeginVolume(1, &error)) << "an open file takes one volume";
  // The test opened the file and closes it too, before it is read back.
  ASSERT_TRUE(CloseFile(file));

  ContentSource written;
  ASSERT_TRUE(FileContent(path, &written, &error)) << error;
  const std::string singleVolume = Build(archive)[0];
  std::string bytes(4 + singleVolume.size(), '\0');
  // Checked before the read, so that the buffer matches the file exactly and stray bytes at the
  // end would be noticed.
  ASSERT_EQ(written.Size(), bytes.size());
  ASSERT_TRUE(written.Read(0, reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size()));
  EXPECT_EQ(bytes, "STUB" + singleVolume);
}

}  // namespace
}  // namespace vzn
