/*
 * Builds icon files in memory from the fixture's images, reads them with ReadIconFile and checks
 * the images or the error that come back. One test hands images on to IconGroupResource and gets
 * their ids back through IconGroupIds. The refusal tests mostly start from a good file and spoil a
 * single property, so that the reported cause can be told from others. The good file TWO is shared
 * by the cases and never changed, since Patched works on a copy.
 */
#include "pack/installer/icon_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pe_fixture.h"

namespace vzn {
namespace {

using testing::BitmapImage;
using testing::IcoFile;
using testing::PngImage;

TEST(IconFile, ReadsEveryImageWithItsDirectoryFields) {
  // A directory byte cannot hold 256 and stores 0 for it: BitmapImage(0, 'b') has 256 pixels a
  // side, and PngImage(256, 256) gets the same 0 from its cast to uint8_t.
  const std::vector<IconImage> written = {BitmapImage(16, 'a'), BitmapImage(0, 'b'), PngImage(48, 48),
                                          PngImage(256, 256)};
  std::vector<IconImage> read;
  std::string error;
  ASSERT_TRUE(ReadIconFile(IcoFile(written), &read, &error)) << error;
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].data, written[i].data) << i;
    EXPECT_EQ(read[i].width, written[i].width) << i;
    EXPECT_EQ(read[i].bitCount, 32) << i;
  }
}

TEST(IconFile, GroupResourceNamesTheImagesByTheirIds) {
  const std::vector<IconImage> images = {BitmapImage(16, 'a'), PngImage(32, 32)};
  const std::string group = IconGroupResource(images, {7, 9});
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(group.substr(0, 6), std::string("\0\0\1\0\2\0", 6));
  // 16x16, no palette, 1 plane, 32 bits, 1128 bytes, id 7
  EXPECT_EQ(group.substr(6, 14), std::string("\x10\x10\0\0\1\0\x20\0\x68\x04\0\0\x07\0", 14));
  // The second entry starts at 6 + 14 = 20 and keeps its image's size 8 bytes in.
  EXPECT_EQ(GetLe(group, 20 + 8, 4), images[1].data.size());
  std::vector<uint16_t> ids;
  ASSERT_TRUE(IconGroupIds(group, &ids));
  EXPECT_EQ(ids, (std::vector<uint16_t>{7, 9}));
  // One byte short, the group no longer holds the two entries that its count promises.
  EXPECT_FALSE(IconGroupIds(group.substr(0, group.size() - 1), &ids));
}

struct BadIcon {
  const char* what;
  std::function<std::string()> file;
  const char* message;
};

std::string Patched(std::string file, size_t offset, uint64_t value, int bytes) {
  PutLe(&file, offset, value, bytes);
  return file;
}

const std::string TWO = IcoFile({BitmapImage(16, 'a'), PngImage(32, 32)});
// Offset 22. Within an entry the image's size is at 8 and its offset at 12, which the patches
// below rely on.
constexpr size_t SECOND_ENTRY = 6 + 16;

TEST(IconFile, RefusesBadFilesNamingTheCause) {
  // In TWO the first image starts at 6 + 2 * 16 = 38 and has 1128 bytes; the second has 38 bytes,
  // so the file ends at 1204.
  const BadIcon cases[] = {
      {"a PNG file", [] { return PngImage(16, 16).data; }, "not an icon file"},
      {"empty", [] { return std::string(); }, "not an icon file"},
      {"a cursor", [] { return Patched(TWO, 2, 2, 2); }, "a cursor file, not an icon file"},
      {"no images", [] { return Patched(TWO, 4, 0, 2); }, "the icon file holds no images"},
      {"33 images",
       [] { return IcoFile(std::vector<IconImage>(33, PngImage(16, 16))); }, "33 images, at most 32"},
      {"directory cut short", [] { return TWO.substr(0, SECOND_ENTRY + 8); }, "cut short in its directory"},
      {"last image cut short", [] { return TWO.substr(0, TWO.size() - 1); },
       "cut short: image 2 reaches beyond the end of the file"},
      {"offset beyond the end", [] { return Patched(TWO, SECOND_ENTRY + 12, 0xFFFFFFF0u, 4); },
       "cut short: image 2 reaches beyond"},
      {"an empty image", [] { return Patched(TWO, SECOND_ENTRY + 8, 0, 4); }, "image 2 is empty"},
      {"an image over 1 MiB", [] { return Patched(TWO, SECOND_ENTRY + 8, (1 << 20) + 1, 4); },
       "image 2 has 1048577 bytes, at most 1048576"},
      {"an image inside the directory", [] { return Patched(TWO, SECOND_ENTRY + 12, 8, 4); },
       "image 2 overlaps the directory"},
      {"neither bitmap nor PNG", [] { return Patched(TWO, 6 + 16 + 16, 0, 4); }, "image 1 is neither a bitmap nor a PNG"},
      {"a 512x512 PNG", [] { return IcoFile({PngImage(512, 512)}); }, "image 1 is 512x512, larger than 256x256"},
      {"directory and bitmap disagree", [] { return Patched(TWO, 6, 32, 1); },
       "the directory lists image 1 as 32x16, the image is 16x16"},
      {"over 4 MiB", [] { return TWO + std::string(4 << 20, '\0'); }, "larger than 4 MiB"},
  };
  for (const BadIcon& c : cases) {
    std::vector<IconImage> images;
    std::string error;
    EXPECT_FALSE(ReadIconFile(c.file(), &images, &error)) << c.what;
    // Searching back from position 0 can match only at the start, so a message may go on after the
    // listed text.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
  }
}

TEST(IconFile, RefusesOverlappingImages) {
  // Two directory entries for the same bytes, each consistent on its own.
  std::string file = IcoFile({PngImage(16, 16), PngImage(16, 16)});
  // Both images have 38 bytes, so the second entry still describes a whole PNG when it points at
  // the first one's bytes.
  PutLe(&file, SECOND_ENTRY + 12, GetLe(file, 6 + 12, 4), 4);
  std::vector<IconImage> images;
  std::string error;
  EXPECT_FALSE(ReadIconFile(file, &images, &error));
  EXPECT_EQ(error, "two images of the directory overlap");
}

}  // namespace
}  // namespace vzn
