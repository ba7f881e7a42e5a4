/*
 * Turns the three-level resource tree of a section into a flat list and builds such a section
 * again from a list. Reading descends recursively, carrying the keys met on the way down, and
 * appends one Resource per leaf. Writing sorts the list, groups it by type and name, and measures
 * all directories before filling them in, since entries point forward. Tree offsets count from the
 * section's start while data entries hold addresses, so both directions need the section's RVA.
 */
#include "pack/installer/resource_tree.h"

#include <algorithm>
#include <map>

#include "pack/le_bytes.h"

namespace vzn {
namespace {

constexpr size_t DIRECTORY_SIZE = 16;
constexpr size_t ENTRY_SIZE = 8;
constexpr size_t DATA_ENTRY_SIZE = 16;
// In an entry's first field this bit marks the offset of a name rather than an id; in the second
// it marks a subdirectory rather than a data entry. The other 31 bits are then the offset.
constexpr uint32_t HIGH_BIT = 0x80000000u;
// Subdirectories may be shared, so a small tree can name a huge number of
// leaves; a program has a few hundred resources at most.
constexpr size_t MAX_VISITED_ENTRIES = 65536;

struct TreeReader {
  const std::string& section;
  uint32_t sectionRva;
  std::vector<Resource>* resources;
  std::string* error;
  size_t visited = 0;

  bool Fail(const std::string& message) {
    *error = "resource directory: " + message;
    return false;
  }

  bool ReadKey(uint32_t field, ResourceKey* key) {
    if ((field & HIGH_BIT) == 0) {
      if (field > 0xFFFF) return Fail("an id beyond 65535");
      *key = ResourceKey::Id(static_cast<uint16_t>(field));
      return true;
    }
    // A name is a 16-bit count of UTF-16 units followed by the units, without a closing zero. The
    // sums are 64 bits wide and cannot wrap, so the bounds checks hold for every 31-bit offset.
    const uint64_t at = field & ~HIGH_BIT;
    if (at + 2 > section.size()) return Fail("a name outside the section");
    const uint64_t length = GetLe(section, at, 2);
    if (at + 2 + 2 * length > section.size()) return Fail("a name outside the section");
    key->isText = true;
    key->text.clear();
    for (uint64_t i = 0; i < length; ++i) key->text += static_cast<char16_t>(GetLe(section, at + 2 + 2 * i, 2));
    return true;
  }

  bool ReadData(uint64_t at, Resource resource) {
    if (at + DATA_ENTRY_SIZE > section.size()) return Fail("a data entry outside the section");
    const uint64_t rva = GetLe(section, at, 4);
    const uint64_t size = GetLe(section, at + 4, 4);
    resource.codePage = static_cast<uint32_t>(GetLe(section, at + 8, 4));
    // The subtraction is reached only when rva is not below sectionRva. With sectionRva 0x5000 and
    // rva 0x5058 the data starts at byte 0x58 of the section.
    if (rva < sectionRva || rva - sectionRva + size > section.size())
      return Fail("the data of a resource lies outside the section");
    resource.data = section.substr(static_cast<size_t>(rva - sectionRva), static_cast<size_t>(size));
    resources->push_back(std::move(resource));
    return true;
  }

  // level 0: types, 1: names, 2: languages.
  bool ReadDirectory(uint64_t at, int level, Resource path) {
    if (at + DIRECTORY_SIZE > section.size()) return Fail("a directory outside the section");
    const uint64_t count = GetLe(section, at + 12, 2) + GetLe(section, at + 14, 2);
    if (at + DIRECTORY_SIZE + count * ENTRY_SIZE > section.size()) return Fail("a directory outside the section");
    // Entries are charged before they are walked, and again at each visit of a shared directory,
    // so the limit bounds the total work.
    visited += static_cast<size_t>(count);
    if (visited > MAX_VISITED_ENTRIES) return Fail("more than 65536 entries");
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t entry = at + DIRECTORY_SIZE + i * ENTRY_SIZE;
      const uint32_t keyField = static_cast<uint32_t>(GetLe(section, entry, 4));
      const uint32_t target = static_cast<uint32_t>(GetLe(section, entry + 4, 4));
      ResourceKey key;
      if (!ReadKey(keyField, &key)) return false;
      const bool subdirectory = (target & HIGH_BIT) != 0;
      // Levels 0 and 1 must lead to subdirectories and level 2 to data. This also ends the
      // recursion when a directory points back to itself or to a parent.
      if (subdirectory != (level < 2)) return Fail("a tree that is not three levels deep");
      if (level == 0) path.type = key;
      else if (level == 1) path.name = key;
      else if (key.isText) return Fail("a language given by name");
      else path.language = key.id;
      const bool read = subdirectory ? ReadDirectory(target & ~HIGH_BIT, level + 1, path) : ReadData(target, path);
      if (!read) return false;
    }
    return true;
  }
};

struct NameNode {
  ResourceKey name;
  std::vector<const Resource*> languages;
};
struct TypeNode {
  ResourceKey type;
  std::vector<NameNode> names;
};

// Fills in only the two counts; the other header fields keep the zeros that out was created with.
// The entries must follow in the order of keys, texts first, because the counts alone tell where
// the named ones end.
void PutDirectory(std::string* out, size_t at, const std::vector<ResourceKey>& keys) {
  const auto named = std::count_if(keys.begin(), keys.end(), [](const ResourceKey& k) { return k.isText; });
  PutLe(out, at + 12, static_cast<uint64_t>(named), 2);
  PutLe(out, at + 14, keys.size() - static_cast<size_t>(named), 2);
}

}  // namespace

bool ResourceKey::operator<(const ResourceKey& other) const {
  if (isText != other.isText) return isText;
  return isText ? text < other.text : id < other.id;
}

// All offsets and sizes here come from the file and are checked before use.
bool ReadResourceTree(const std::string& section, uint32_t sectionRva, std::vector<Resource>* resources,
                      std::string* error) {
  resources->clear();
  TreeReader reader{section, sectionRva, resources, error};
  return reader.ReadDirectory(0, 0, Resource());
}

std::string WriteResourceTree(std::vector<Resource> resources, uint32_t sectionRva) {
  // The grouping below compares each resource with the last node only, which works because of this
  // order. Resources with the same type, name and language are all kept, in their incoming order.
  std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
  std::vector<TypeNode> types;
  for (const Resource& r : resources) {
    if (types.empty() || !(types.back().type == r.type)) types.push_back({r.type, {}});
    std::vector<NameNode>& names = types.back().names;
    if (names.empty() || !(names.back().name == r.name)) names.push_back({r.name, {}});
    // The nodes point into the local list, so it must not change after the sort.
    names.back().languages.push_back(&r);
  }

  // Directories first, then data entries, names and the data itself.
  size_t size = DIRECTORY_SIZE + types.size() * ENTRY_SIZE;
  for (const TypeNode& t : types) {
    size += DIRECTORY_SIZE + t.names.size() * ENTRY_SIZE;
    for (const NameNode& n : t.names) size += DIRECTORY_SIZE + n.languages.size() * ENTRY_SIZE;
  }
  // For a single resource with numeric keys the three directories take 3 * (16 + 8) = 72 bytes, so
  // its data entry lies at 72 and its data starts at 88.
  size_t dataEntries = size;
  size += resources.size() * DATA_ENTRY_SIZE;
  std::string out(size, '\0');
  std::map<std::u16string, uint32_t> nameOffsets;
  // Gives the key field of an entry and appends a text to out on its first use. Later uses of the
  // same text, even on another level, share that copy.
  auto keyField = [&](const ResourceKey& key) -> uint32_t {
    if (!key.isText) return key.id;
    auto found = nameOffsets.find(key.text);
    if (found != nameOffsets.end()) return found->second;
    const uint32_t field = static_cast<uint32_t>(out.size()) | HIGH_BIT;
    AppendLe16(&out, static_cast<uint16_t>(key.text.size()));
    for (char16_t c : key.text) AppendLe16(&out, static_cast<uint16_t>(c));
    nameOffsets.emplace(key.text, field);
    return field;
  };

  std::vector<ResourceKey> keys;
  for (const TypeNode& t : types) keys.push_back(t.type);
  PutDirectory(&out, 0, keys);
  // The first unassigned directory offset. It advances by the same sizes as the sum above, so the
  // last directory ends where the data entries begin.
  size_t next = DIRECTORY_SIZE + types.size() * ENTRY_SIZE;
  for (size_t ti = 0; ti < types.size(); ++ti) {
    const TypeNode& t = types[ti];
    const size_t typeDirectory = next;
    PutLe(&out, DIRECTORY_SIZE + ti * ENTRY_SIZE, keyField(t.type), 4);
    PutLe(&out, DIRECTORY_SIZE + ti * ENTRY_SIZE + 4, typeDirectory | HIGH_BIT, 4);
    keys.clear();
    for (const NameNode& n : t.names) keys.push_back(n.name);
    PutDirectory(&out, typeDirectory, keys);
    next += DIRECTORY_SIZE + t.names.size() * ENTRY_SIZE;
    for (size_t ni = 0; ni < t.names.size(); ++ni) {
      const NameNode& n = t.names[ni];
      const size_t nameEntry = typeDirectory + DIRECTORY_SIZE + ni * ENTRY_SIZE;
      const size_t nameDirectory = next;
      PutLe(&out, nameEntry, keyField(n.name), 4);
      PutLe(&out, nameEntry + 4, nameDirectory | HIGH_BIT, 4);
      PutLe(&out, nameDirectory + 14, n.languages.size(), 2);
      next += DIRECTORY_SIZE + n.languages.size() * ENTRY_SIZE;
      for (size_t li = 0; li < n.languages.size(); ++li) {
        const size_t languageEntry = nameDirectory + DIRECTORY_SIZE + li * ENTRY_SIZE;
        PutLe(&out, languageEntry, n.languages[li]->language, 4);
        PutLe(&out, languageEntry + 4, dataEntries, 4);
        PutLe(&out, dataEntries + 8, n.languages[li]->codePage, 4);
        // The data's address is filled in once the names are placed.
        PutLe(&out, dataEntries + 4, n.languages[li]->data.size(), 4);
        dataEntries += DATA_ENTRY_SIZE;
      }
    }
  }
  // Each resource's data on an 8-byte boundary, as resource compilers place it.
  size_t entry = size - resources.size() * DATA_ENTRY_SIZE;
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) {
      for (const Resource* r : n.languages) {
        out.resize((out.size() + 7) / 8 * 8, '\0');
        PutLe(&out, entry, sectionRva + out.size(), 4);
        out += r->data;
        entry += DATA_ENTRY_SIZE;
      }
    }
  }
  return out;
}

}  // namespace vzn
