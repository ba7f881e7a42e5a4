/*
 * Reads the images of an .ico file into memory and converts between them and an icon group
 * resource. ReadIconFile walks the directory, copies out each image and compares the size the
 * image itself declares with the listed one; once all entries have passed, it looks for overlaps
 * between their byte ranges. A failure midway leaves the images read so far in the output.
 * IconGroupResource writes a similar directory that names images by id, and IconGroupIds reads
 * those ids back.
 */
#include "pack/installer/icon_file.h"

#include <algorithm>

#include "pack/le_bytes.h"

namespace vzn {
namespace {

constexpr size_t ICON_HEADER_SIZE = 6;
constexpr size_t ICON_ENTRY_SIZE = 16;
// Two bytes shorter than a file entry: a 16-bit id takes the place of the 32-bit offset.
constexpr size_t GROUP_ENTRY_SIZE = 14;
const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// The image's own width and height: from a PNG's IHDR chunk, or from the
// BITMAPINFOHEADER, whose height counts the mask too.
bool ImageSize(const std::string& data, uint64_t* width, uint64_t* height) {
  // Data shorter than the signature compares unequal and goes on to the bitmap test.
  if (data.compare(0, 8, PNG_SIGNATURE, 8) == 0) {
    // Width and height end at byte 24. The size test must come first, since compare throws when
    // its position lies beyond the end.
    if (data.size() < 24 || data.compare(12, 4, "IHDR") != 0) return false;
    *width = 0;
    *height = 0;
    // PNG stores numbers big-endian: the bytes 00 00 01 00 give 256.
    for (int i = 0; i < 4; ++i) {
      *width = *width << 8 | static_cast<uint8_t>(data[16 + i]);
      *height = *height << 8 | static_cast<uint8_t>(data[20 + i]);
    }
    return true;
  }
  if (data.size() < 40 || GetLe(data, 0, 4) < 40) return false;
  const int32_t w = static_cast<int32_t>(GetLe(data, 4, 4));
  const int32_t h = static_cast<int32_t>(GetLe(data, 8, 4));
  // A 32x32 icon stores 64 as its height and yields 32. The sign test also refuses top-down
  // bitmaps, whose height is negative.
  if (w <= 0 || h <= 0 || h % 2 != 0) return false;
  *width = static_cast<uint64_t>(w);
  *height = static_cast<uint64_t>(h) / 2;
  return true;
}

}  // namespace

// All lengths and offsets here come from the file and are checked before use.
bool ReadIconFile(const std::string& file, std::vector<IconImage>* images, std::string* error) {
  images->clear();
  if (file.size() > ICON_MAX_FILE_SIZE)
    return Fail(error, "larger than " + std::to_string(ICON_MAX_FILE_SIZE >> 20) + " MiB");
  if (file.size() < ICON_HEADER_SIZE || GetLe(file, 0, 2) != 0 || (GetLe(file, 2, 2) != 1 && GetLe(file, 2, 2) != 2))
    return Fail(error, "not an icon file");
  if (GetLe(file, 2, 2) == 2) return Fail(error, "a cursor file, not an icon file");
  const size_t count = static_cast<size_t>(GetLe(file, 4, 2));
  if (count == 0) return Fail(error, "the icon file holds no images");
  if (count > ICON_MAX_IMAGES)
    return Fail(error, std::to_string(count) + " images, at most " + std::to_string(ICON_MAX_IMAGES));
  // With at most 32 images the directory ends at byte 518 or before, so this cannot overflow.
  const size_t directoryEnd = ICON_HEADER_SIZE + count * ICON_ENTRY_SIZE;
  if (directoryEnd > file.size()) return Fail(error, "cut short in its directory");
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = ICON_HEADER_SIZE + i * ICON_ENTRY_SIZE;
    const std::string which = "image " + std::to_string(i + 1);
    IconImage image;
    image.width = static_cast<uint8_t>(file[at]);
    image.height = static_cast<uint8_t>(file[at + 1]);
    image.colorCount = static_cast<uint8_t>(file[at + 2]);
    image.planes = static_cast<uint16_t>(GetLe(file, at + 4, 2));
    image.bitCount = static_cast<uint16_t>(GetLe(file, at + 6, 2));
    const uint64_t size = GetLe(file, at + 8, 4);
    const uint64_t offset = GetLe(file, at + 12, 4);
    if (size == 0) return Fail(error, which + " is empty");
    if (size > ICON_MAX_IMAGE_SIZE)
      return Fail(error, which + " has " + std::to_string(size) + " bytes, at most " +
                             std::to_string(ICON_MAX_IMAGE_SIZE));
    if (offset < directoryEnd) return Fail(error, which + " overlaps the directory");
    // Both are 32-bit numbers held in 64 bits, so the sum cannot wrap.
    if (offset + size > file.size()) return Fail(error, "cut short: " + which + " reaches beyond the end of the file");
    image.data = file.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
    uint64_t width = 0, height = 0;
    if (!ImageSize(image.data, &width, &height)) return Fail(error, which + " is neither a bitmap nor a PNG");
    if (width > ICON_MAX_SIDE || height > ICON_MAX_SIDE)
      return Fail(error, which + " is " + std::to_string(width) + "x" + std::to_string(height) +
                             ", larger than 256x256");
    // The listed size is thus 1 to 256, and a PNG that declares a side of 0 fails the comparison
    // below.
    const uint64_t listedWidth = image.width == 0 ? 256 : image.width;
    const uint64_t listedHeight = image.height == 0 ? 256 : image.height;
    if (width != listedWidth || height != listedHeight)
      return Fail(error, "the directory lists " + which + " as " + std::to_string(listedWidth) + "x" +
                             std::to_string(listedHeight) + ", the image is " + std::to_string(width) + "x" +
                             std::to_string(height));
    ranges.emplace_back(offset, offset + size);
    images->push_back(std::move(image));
  }
  // Sorted by start, neighbours are enough to find any overlap: 100-200 and 150-300 collide
  // because 150 is less than 200. Ranges that merely touch pass, while two entries that share the
  // same bytes are refused.
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) return Fail(error, "two images of the directory overlap");
  return true;
}

// Needs at least one id per image, in the same order, since ids[i] is read for each image.
std::string IconGroupResource(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids) {
  std::string out;
  AppendLe16(&out, 0);
  AppendLe16(&out, 1);
  AppendLe16(&out, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImage& image = images[i];
    out += static_cast<char>(image.width);
    out += static_cast<char>(image.height);
    out += static_cast<char>(image.colorCount);
    // The reserved byte, which keeps planes at offset 4 of the entry.
    out += '\0';
    AppendLe16(&out, image.planes);
    AppendLe16(&out, image.bitCount);
    AppendLe32(&out, static_cast<uint32_t>(image.data.size()));
    AppendLe16(&out, ids[i]);
  }
  return out;
}

bool IconGroupIds(const std::string& group, std::vector<uint16_t>* ids) {
  ids->clear();
  if (group.size() < ICON_HEADER_SIZE) return false;
  const size_t count = static_cast<size_t>(GetLe(group, 4, 2));
  // Bytes behind the last entry are accepted; a count that needs more than the resource holds is
  // not, and ids then stays empty.
  if (ICON_HEADER_SIZE + count * GROUP_ENTRY_SIZE > group.size()) return false;
  // The id is the last two bytes of an entry: for two images they are read at offsets 18 and 32.
  for (size_t i = 0; i < count; ++i)
    ids->push_back(static_cast<uint16_t>(GetLe(group, ICON_HEADER_SIZE + i * GROUP_ENTRY_SIZE + 12, 2)));
  return true;
}

}  // namespace vzn
