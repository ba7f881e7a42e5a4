#pragma once
// The resource directory of a Windows program (types, names, languages),
// read into a flat list of resources and written back as a section.
#include <cstdint>
#include <string>
#include <vector>

namespace vzn {

constexpr uint16_t RT_ICON_TYPE = 3;
constexpr uint16_t RT_GROUP_ICON_TYPE = 14;
constexpr uint16_t RT_VERSION_TYPE = 16;

// A type or name: a number, or a text (UTF-16 code units) when `text` is set.
struct ResourceKey {
  bool isText = false;
  uint16_t id = 0;
  std::u16string text;

  static ResourceKey Id(uint16_t id) { return ResourceKey{false, id, {}}; }
  bool operator==(const ResourceKey& other) const {
    return isText == other.isText && (isText ? text == other.text : id == other.id);
  }
  bool operator<(const ResourceKey& other) const;  // texts first, as the directory orders them
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  std::string data;
};

// Reads the tree at the start of `section` (the section's bytes, loaded at
// sectionRva). False with *error set when the tree is damaged or a resource
// lies outside the section.
bool ReadResourceTree(const std::string& section, uint32_t sectionRva, std::vector<Resource>* resources,
                      std::string* error);

// The section's bytes for sectionRva: directories, data entries, names, data.
// Resources come out ordered by type, name and language.
std::string WriteResourceTree(std::vector<Resource> resources, uint32_t sectionRva);

}  // namespace vzn
