#pragma once
// The headers and section table of a Windows program (PE32 or PE32+), read
// from its bytes, and the one change the writer makes to such a program:
// giving it a new resource section.
#include <cstdint>
#include <string>
#include <vector>

namespace vzn {

struct PeSection {
  std::string name;  // up to 8 bytes, zeros dropped
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
  uint32_t characteristics = 0;
  size_t headerOffset = 0;  // of its 40-byte entry in the section table
};

struct PeDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

constexpr int PE_DIRECTORY_RESOURCE = 2;
constexpr int PE_DIRECTORY_SECURITY = 4;
constexpr int PE_DIRECTORY_BASE_RELOCATION = 5;
constexpr int PE_DIRECTORY_DEBUG = 6;

struct PeImage {
  bool pe32Plus = false;
  size_t coffOffset = 0;      // of the machine field, right after "PE\0\0"
  size_t optionalOffset = 0;  // of the optional header's magic
  uint32_t fileAlignment = 0;
  uint32_t sectionAlignment = 0;
  uint32_t sizeOfHeaders = 0;
  std::vector<PeDirectory> directories;  // NumberOfRvaAndSizes of them
  std::vector<PeSection> sections;       // in table order, which is address order
  size_t sectionTableEnd = 0;

  // The section that holds the resource directory; -1 when there is none.
  int ResourceSection() const;
};

// False with *error set when the bytes are no PE image that the writer can
// change: headers out of bounds, sections out of order or unaligned, an
// overlay behind the last section, a certificate table.
bool ReadPeImage(const std::string& file, PeImage* image, std::string* error);

// Puts `section` (laid out for the address that ResourceSectionRva names) in
// place of the image's resource section, or adds it as the last section when
// there is none; moves the sections behind it and fixes the headers.
// `image` must be what ReadPeImage read from *file. False with *error set
// when a section behind the resources cannot move.
bool ReplaceResourceSection(std::string* file, const PeImage& image, const std::string& section,
                            std::string* error);

// The address that the resource section has (or will have when added).
uint32_t ResourceSectionRva(const PeImage& image);

}  // namespace vzn
