/*
 * Swaps the icon group and the version resource of a Windows program held in memory. The resource
 * section is read into a flat list, the requested replacements are made in that list, and the
 * whole section is written anew and put back into the image. The image is handed over for change
 * only in the last step, so a failure before it leaves the bytes as they were.
 */
#include "pack/installer/stub_resources.h"

#include <algorithm>
#include <set>

#include "pack/installer/pe_image.h"
#include "pack/installer/resource_tree.h"

namespace vzn {
namespace {

bool Is(const Resource& r, uint16_t type, uint16_t name) {
  return r.type == ResourceKey::Id(type) && r.name == ResourceKey::Id(name);
}

// The language of the resource being replaced, so that lookups by the
// stub's language find the new one.
uint16_t LanguageOf(const std::vector<Resource>& resources, uint16_t type, uint16_t name) {
  for (const Resource& r : resources)
    if (Is(r, type, name)) return r.language;
  return STUB_DEFAULT_LANGUAGE;
}

bool ReplaceIcon(std::vector<Resource>* resources, const std::vector<IconImage>& icon, std::string* error) {
  // Read before the old group is erased, because the language comes from it.
  const uint16_t language = LanguageOf(*resources, RT_GROUP_ICON_TYPE, STUB_ICON_GROUP);
  // Images that another group shares stay.
  std::set<uint16_t> dropped, shared;
  for (const Resource& r : *resources) {
    if (!(r.type == ResourceKey::Id(RT_GROUP_ICON_TYPE))) continue;
    std::vector<uint16_t> ids;
    if (!IconGroupIds(r.data, &ids)) {
      *error = "a damaged icon group in the stub";
      return false;
    }
    (Is(r, RT_GROUP_ICON_TYPE, STUB_ICON_GROUP) ? dropped : shared).insert(ids.begin(), ids.end());
  }
  resources->erase(std::remove_if(resources->begin(), resources->end(),
                                  [&](const Resource& r) {
                                    // The group goes in every language it exists in, its images
                                    // only when no remaining group names them. If group 101 lists
                                    // icons 1, 2 and 3 and another group lists 3, icons 1 and 2
                                    // are removed.
                                    if (Is(r, RT_GROUP_ICON_TYPE, STUB_ICON_GROUP)) return true;
                                    return r.type == ResourceKey::Id(RT_ICON_TYPE) && !r.name.isText &&
                                           dropped.count(r.name.id) != 0 && shared.count(r.name.id) == 0;
                                  }),
                   resources->end());
  // Numbering starts above the icons that remain, so new images cannot collide with kept ones:
  // with 3 as the largest id left, two images get 4 and 5.
  uint32_t largest = 0;
  for (const Resource& r : *resources)
    if (r.type == ResourceKey::Id(RT_ICON_TYPE) && !r.name.isText) largest = std::max<uint32_t>(largest, r.name.id);
  if (largest + icon.size() > 0xFFFF) {
    *error = "the stub's icon ids run out";
    return false;
  }
  std::vector<uint16_t> ids;
  for (const IconImage& image : icon) {
    ids.push_back(static_cast<uint16_t>(++largest));
    resources->push_back({ResourceKey::Id(RT_ICON_TYPE), ResourceKey::Id(ids.back()), language, 0, image.data});
  }
  resources->push_back({ResourceKey::Id(RT_GROUP_ICON_TYPE), ResourceKey::Id(STUB_ICON_GROUP), language, 0,
                        IconGroupResource(icon, ids)});
  return true;
}

void ReplaceVersion(std::vector<Resource>* resources, const std::string& block) {
  const uint16_t language = LanguageOf(*resources, RT_VERSION_TYPE, STUB_VERSION_ID);
  resources->erase(std::remove_if(resources->begin(), resources->end(),
                                  [](const Resource& r) { return Is(r, RT_VERSION_TYPE, STUB_VERSION_ID); }),
                   resources->end());
  resources->push_back({ResourceKey::Id(RT_VERSION_TYPE), ResourceKey::Id(STUB_VERSION_ID), language, 0, block});
}

}  // namespace

bool RewriteStubResources(std::string* image, const StubResourceChanges& changes, std::string* error) {
  PeImage pe;
  if (!ReadPeImage(*image, &pe, error)) return false;
  std::vector<Resource> resources;
  const int section = pe.ResourceSection();
  // Without a resource section the list starts empty, and the section written below is added as a
  // new one.
  if (section >= 0) {
    const PeSection& s = pe.sections[section];
    if (!ReadResourceTree(image->substr(s.rawOffset, s.rawSize), s.virtualAddress, &resources, error)) return false;
  }
  if (changes.replaceIcon && !ReplaceIcon(&resources, changes.icon, error)) return false;
  if (changes.replaceVersion) ReplaceVersion(&resources, changes.versionBlock);
  // The data entries hold addresses, so the tree must be built for the very address at which the
  // section will be placed.
  return ReplaceResourceSection(image, pe, WriteResourceTree(resources, ResourceSectionRva(pe)), error);
}

}  // namespace vzn
