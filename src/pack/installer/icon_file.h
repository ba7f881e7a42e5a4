#pragma once
// An icon file (.ico): its directory and images, as a program's icon group
// and RT_ICON resources take them.
#include <cstdint>
#include <string>
#include <vector>

namespace vzn {

constexpr size_t ICON_MAX_IMAGES = 32;
constexpr size_t ICON_MAX_IMAGE_SIZE = 1 << 20;
constexpr size_t ICON_MAX_FILE_SIZE = 4 << 20;
constexpr uint32_t ICON_MAX_SIDE = 256;

struct IconImage {
  uint8_t width = 0;  // as the directory holds it: 0 means 256
  uint8_t height = 0;
  uint8_t colorCount = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  std::string data;  // a BMP without its file header, or a PNG
};

// The images of an icon file. False with *error set to the cause (not an icon
// file, cut short, a directory that disagrees with the images, too many or too
// large images).
bool ReadIconFile(const std::string& file, std::vector<IconImage>* images, std::string* error);

// An RT_GROUP_ICON resource that names the images by the given ids.
std::string IconGroupResource(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids);

// The RT_ICON ids that an RT_GROUP_ICON resource names; false when it is
// damaged (all lengths here come from the file and are checked before use).
bool IconGroupIds(const std::string& group, std::vector<uint16_t>* ids);

}  // namespace vzn
