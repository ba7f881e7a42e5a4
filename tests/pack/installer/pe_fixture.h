#pragma once
// Small synthetic Windows programs for the resource rewriting tests: headers,
// a section table and the sections' bytes laid out as MinGW's linker does
// (section alignment 4 KiB, file alignment 512).
#include <cstdint>
#include <string>
#include <vector>

#include "pack/installer/icon_file.h"
#include "pack/le_bytes.h"

namespace vzn::testing {

constexpr uint32_t FIXTURE_SECTION_ALIGNMENT = 0x1000;
constexpr uint32_t FIXTURE_FILE_ALIGNMENT = 0x200;
constexpr uint32_t FIXTURE_SIZE_OF_HEADERS = 0x400;
constexpr uint32_t CODE = 0x60000020;
constexpr uint32_t DATA = 0xC0000040;
constexpr uint32_t READ_ONLY_DATA = 0x40000040;
constexpr uint32_t DISCARDABLE_DATA = 0x42000040;

struct FixtureSection {
  std::string name;
  std::string data;
  uint32_t characteristics;
};

inline uint32_t FixtureAlign(uint64_t value, uint32_t alignment) {
  return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Offsets into the headers that the tests read back.
inline size_t OptionalHeaderAt() { return 0x40 + 4 + 20; }
inline size_t DirectoryAt(bool pe32Plus, int index) { return OptionalHeaderAt() + (pe32Plus ? 112 : 96) + 8 * index; }

// A program with these sections, one after the other from address 0x1000;
// the resource and relocation directories name the sections called .rsrc
// and .reloc.
inline std::string MakePe(bool pe32Plus, const std::vector<FixtureSection>& sections) {
  const uint16_t optionalSize = pe32Plus ? 240 : 224;
  std::string out(FIXTURE_SIZE_OF_HEADERS, '\0');
  out[0] = 'M';
  out[1] = 'Z';
  PutLe(&out, 0x3C, 0x40, 4);
  out.replace(0x40, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x44;
  PutLe(&out, coff, pe32Plus ? 0x8664 : 0x14C, 2);
  PutLe(&out, coff + 2, sections.size(), 2);
  PutLe(&out, coff + 16, optionalSize, 2);
  PutLe(&out, coff + 18, pe32Plus ? 0x22 : 0x102, 2);
  const size_t opt = OptionalHeaderAt();
  PutLe(&out, opt, pe32Plus ? 0x20B : 0x10B, 2);
  PutLe(&out, opt + 32, FIXTURE_SECTION_ALIGNMENT, 4);
  PutLe(&out, opt + 36, FIXTURE_FILE_ALIGNMENT, 4);
  PutLe(&out, opt + 60, FIXTURE_SIZE_OF_HEADERS, 4);
  PutLe(&out, opt + 64, 0x1234, 4);  // a checksum that must not survive a rewrite
  PutLe(&out, opt + 68, 2, 2);       // GUI
  PutLe(&out, opt + (pe32Plus ? 108 : 92), 16, 4);
  uint32_t address = FIXTURE_SECTION_ALIGNMENT;
  uint32_t initialized = 0;
  size_t entry = opt + optionalSize;
  for (const FixtureSection& s : sections) {
    const uint32_t raw = FixtureAlign(s.data.size(), FIXTURE_FILE_ALIGNMENT);
    std::string name = s.name;
    name.resize(8, '\0');
    out.replace(entry, 8, name);
    PutLe(&out, entry + 8, s.data.size(), 4);
    PutLe(&out, entry + 12, address, 4);
    PutLe(&out, entry + 16, raw, 4);
    PutLe(&out, entry + 20, out.size(), 4);
    PutLe(&out, entry + 36, s.characteristics, 4);
    if (s.name == ".rsrc") {
      PutLe(&out, DirectoryAt(pe32Plus, 2), address, 4);
      PutLe(&out, DirectoryAt(pe32Plus, 2) + 4, s.data.size(), 4);
    }
    if (s.name == ".reloc") {
      PutLe(&out, DirectoryAt(pe32Plus, 5), address, 4);
      PutLe(&out, DirectoryAt(pe32Plus, 5) + 4, s.data.size(), 4);
    }
    if (s.characteristics & 0x40) initialized += raw;
    std::string bytes = s.data;
    bytes.resize(raw, '\0');
    out += bytes;
    address = FixtureAlign(address + s.data.size(), FIXTURE_SECTION_ALIGNMENT);
    entry += 40;
  }
  PutLe(&out, opt + 8, initialized, 4);
  PutLe(&out, opt + 56, address, 4);
  return out;
}

// One relocation block for the page at 0x1000 (the code section).
inline std::string CodeRelocations() {
  std::string block;
  AppendLe32(&block, 0x1000);
  AppendLe32(&block, 12);
  AppendLe16(&block, 0x3010);
  AppendLe16(&block, 0x3020);
  return block;
}

// An uncompressed 32-bit icon bitmap of side x side pixels, filled with `fill`.
inline IconImage BitmapImage(uint8_t side, char fill) {
  const uint32_t pixels = side == 0 ? 256u : side;
  IconImage image;
  image.width = image.height = side;
  image.planes = 1;
  image.bitCount = 32;
  AppendLe32(&image.data, 40);
  AppendLe32(&image.data, pixels);
  AppendLe32(&image.data, pixels * 2);
  AppendLe16(&image.data, 1);
  AppendLe16(&image.data, 32);
  image.data.append(24, '\0');
  image.data.append(pixels * pixels * 4 + pixels * FixtureAlign(pixels, 32) / 8, fill);
  return image;
}

// A PNG's first bytes, enough for the reader's size check.
inline IconImage PngImage(uint32_t width, uint32_t height) {
  IconImage image;
  image.width = static_cast<uint8_t>(width);
  image.height = static_cast<uint8_t>(height);
  image.planes = 1;
  image.bitCount = 32;
  image.data = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) image.data += static_cast<char>(v >> shift);
  image.data += std::string("\x08\x06\0\0\0 png rest", 14);
  return image;
}

// The .ico file of these images, laid out in order behind the directory.
inline std::string IcoFile(const std::vector<IconImage>& images) {
  std::string out;
  AppendLe16(&out, 0);
  AppendLe16(&out, 1);
  AppendLe16(&out, static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    out += static_cast<char>(image.width);
    out += static_cast<char>(image.height);
    out += static_cast<char>(image.colorCount);
    out += '\0';
    AppendLe16(&out, image.planes);
    AppendLe16(&out, image.bitCount);
    AppendLe32(&out, static_cast<uint32_t>(image.data.size()));
    AppendLe32(&out, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out += image.data;
  return out;
}

}  // namespace vzn::testing
