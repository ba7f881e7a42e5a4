/*
 * Rewrites the resources of synthetic PE programs with RewriteStubResources, then parses the
 * result again and checks it against the original. Programs come from MakePe, with a resource
 * section built by WriteResourceTree from StubRcResources. Rewrite applies the changes and returns
 * the new file with its parsed sections and resources, which the tests compare through ById and
 * ExpectIconGroup. The TEST_P cases run for PE32 and PE32+ alike. The refusal tests expect a
 * message that names the cause and, for a stub, a file left as it was.
 */
#include "pack/installer/stub_resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "pack/installer/pe_image.h"
#include "pack/installer/resource_tree.h"
#include "pe_fixture.h"

namespace vzn {
namespace {

using testing::BitmapImage;
using testing::CodeRelocations;
using testing::DirectoryAt;
using testing::FixtureSection;
using testing::MakePe;
using testing::OptionalHeaderAt;
using testing::PngImage;

// The language of the stub's own resources. New resources must take it over from those they
// replace.
constexpr uint16_t GERMAN = 0x0407;

// Takes a full key, for types that have a name instead of a number; the overload below wraps
// numeric types.
Resource Make(ResourceKey type, uint16_t name, const std::string& data, uint32_t codePage = 0) {
  return {type, ResourceKey::Id(name), GERMAN, codePage, data};
}
Resource Make(uint16_t type, uint16_t name, const std::string& data, uint32_t codePage = 0) {
  return Make(ResourceKey::Id(type), name, data, codePage);
}

// What the stub's .rc gives it: icon groups 101 (images 1 and 2) and 102
// (images 2 and 5), dialogs, a manifest, a version block and a named type.
std::vector<Resource> StubRcResources() {
  // Image 2 belongs to both groups, so replacing group 101 must not remove it.
  const std::vector<IconImage> shared = {BitmapImage(16, 's')};
  return {
      Make(RT_ICON_TYPE, 1, BitmapImage(32, '1').data),
      Make(RT_ICON_TYPE, 2, shared[0].data),
      Make(RT_ICON_TYPE, 5, BitmapImage(48, '5').data),
      Make(RT_GROUP_ICON_TYPE, STUB_ICON_GROUP, IconGroupResource({BitmapImage(32, '1'), shared[0]}, {1, 2})),
      Make(RT_GROUP_ICON_TYPE, 102, IconGroupResource({shared[0], BitmapImage(48, '5')}, {2, 5})),
      Make(5, 5010, std::string("dialog 5010 template", 20)),
      Make(5, 5014, std::string("dialog 5014\0template", 20)),
      Make(24, 1, "<assembly/>", 1252),
      Make(RT_VERSION_TYPE, STUB_VERSION_ID, "old version block"),
      Make(ResourceKey{true, 0, u"LICENSE"}, 7, "license text"),
  };
}

// 612 bytes for ".text" or ".data", which pad to 0x400 in the file and stay within one page in
// memory. The fill differs by name, so mixed-up sections would show.
std::string Section(const std::string& name) { return name + " bytes " + std::string(600, name.back()); }

// Leaves out resources with a named type or name. The map points into the given vector, which must
// outlive it unchanged. The language is not part of the key, so of two resources that differ only
// in it the later one wins.
std::map<std::tuple<uint16_t, uint16_t>, const Resource*> ById(const std::vector<Resource>& resources) {
  std::map<std::tuple<uint16_t, uint16_t>, const Resource*> byId;
  for (const Resource& r : resources)
    if (!r.type.isText && !r.name.isText) byId[{r.type.id, r.name.id}] = &r;
  return byId;
}

// The rewritten file along with what the readers found in it.
struct Rewritten {
  std::string file;
  PeImage pe;
  std::vector<Resource> resources;
};

// Works on a copy, so the caller can still compare with the original. The failures in here do not
// stop the test: gtest's ASSERT macros return without a value and cannot be used in a function
// that returns one.
Rewritten Rewrite(const std::string& original, const StubResourceChanges& changes) {
  Rewritten out{original, {}, {}};
  std::string error;
  EXPECT_TRUE(RewriteStubResources(&out.file, changes, &error)) << error;
  EXPECT_TRUE(ReadPeImage(out.file, &out.pe, &error)) << error;
  const int section = out.pe.ResourceSection();
  EXPECT_GE(section, 0);
  // EXPECT_GE lets the run go on, and a negative index must not reach the section list.
  if (section < 0) return out;
  const PeSection& s = out.pe.sections[section];
  // Data entries hold addresses relative to the image, not to the section, so the reader needs the
  // section's address to find the bytes.
  EXPECT_TRUE(ReadResourceTree(out.file.substr(s.rawOffset, s.rawSize), s.virtualAddress, &out.resources, &error))
      << error;
  return out;
}

// Group 101 names exactly the icon's images, in order, by ids that hold them.
void ExpectIconGroup(const Rewritten& r, const std::vector<IconImage>& icon, uint16_t firstId, uint16_t language) {
  const auto byId = ById(r.resources);
  const auto group = byId.find({RT_GROUP_ICON_TYPE, STUB_ICON_GROUP});
  // Must stop here when the group is missing, as the next lines dereference the iterator. It
  // leaves only this helper; the calling test goes on.
  ASSERT_NE(group, byId.end());
  EXPECT_EQ(group->second->language, language);
  std::vector<uint16_t> ids, expectedIds;
  ASSERT_TRUE(IconGroupIds(group->second->data, &ids));
  for (size_t i = 0; i < icon.size(); ++i) expectedIds.push_back(static_cast<uint16_t>(firstId + i));
  EXPECT_EQ(ids, expectedIds);
  // Rebuilding the group from the icon also compares the fields that IconGroupIds does not return,
  // such as sizes and bit counts.
  EXPECT_EQ(group->second->data, IconGroupResource(icon, expectedIds));
  for (size_t i = 0; i < icon.size(); ++i) {
    const auto image = byId.find({RT_ICON_TYPE, ids[i]});
    ASSERT_NE(image, byId.end()) << ids[i];
    EXPECT_EQ(image->second->data, icon[i].data) << ids[i];
    EXPECT_EQ(image->second->language, language);
  }
}

// The parameter chooses the image format: true for PE32+, false for PE32.
class StubResources : public ::testing::TestWithParam<bool> {};

TEST_P(StubResources, ReplacesGroup101KeepsTheRestAndMovesRelocations) {
  const bool pe32Plus = GetParam();
  // .text takes the page at 0x1000 and .data the one at 0x2000, so MakePe places .rsrc at 0x3000.
  // The tree has to be written for that address, because its data entries contain it.
  const std::string rsrc = WriteResourceTree(StubRcResources(), 0x3000);
  const std::string original = MakePe(pe32Plus, {{".text", Section(".text"), testing::CODE},
                                                 {".data", Section(".data"), testing::DATA},
                                                 {".rsrc", rsrc, testing::READ_ONLY_DATA},
                                                 {".reloc", CodeRelocations(), testing::DISCARDABLE_DATA}});
  PeImage before;
  std::string error;
  ASSERT_TRUE(ReadPeImage(original, &before, &error)) << error;
  // Large enough that the resources outgrow their page and push .reloc on.
  const std::vector<IconImage> icon = {BitmapImage(16, 'a'), BitmapImage(48, 'b'), PngImage(256, 256)};
  StubResourceChanges changes;
  changes.replaceIcon = true;
  changes.icon = icon;
  changes.replaceVersion = true;
  changes.versionBlock = "new version block";
  const Rewritten r = Rewrite(original, changes);
  ASSERT_EQ(r.pe.sections.size(), 4u);

  // New images numbered after the largest id; image 1 went with the old
  // group, image 2 stays for group 102.
  ExpectIconGroup(r, icon, 6, GERMAN);
  const auto byId = ById(r.resources);
  // Only group 101 used image 1. The largest old id is 5, so the new images get 6, 7 and 8, and id
  // 1 stays free.
  EXPECT_EQ(byId.count({RT_ICON_TYPE, 1}), 0u);
  EXPECT_EQ(byId.at({RT_VERSION_TYPE, STUB_VERSION_ID})->data, "new version block");
  EXPECT_EQ(byId.at({RT_VERSION_TYPE, STUB_VERSION_ID})->language, GERMAN);
  size_t kept = 0;
  for (const Resource& old : StubRcResources()) {
    // Passes over what the change replaces or drops: the version block, group 101 and icon image
    // 1. The type is checked along with id 1 because the manifest has that id too.
    if (!old.type.isText && (old.type.id == RT_VERSION_TYPE || old.name.id == STUB_ICON_GROUP ||
                             (old.type.id == RT_ICON_TYPE && old.name.id == 1)))
      continue;
    ++kept;
    bool found = false;
    // Looks through the whole list instead of using ById, so that the resource of the named type
    // is compared as well.
    for (const Resource& now : r.resources)
      if (now.type == old.type && now.name == old.name) {
        found = true;
        EXPECT_EQ(now.data, old.data);
        EXPECT_EQ(now.language, old.language);
        EXPECT_EQ(now.codePage, old.codePage);
      }
    EXPECT_TRUE(found) << "resource " << old.name.id << " of type " << old.type.id;
  }
  // Seven of the ten old resources stay; three images, the group and the version block make 12. A
  // leftover or a duplicate would change the sum.
  EXPECT_EQ(r.resources.size(), kept + icon.size() + 2);

  // Sections ahead of the resources as they were; .reloc behind the grown
  // section, aligned, with its bytes and its directory entry.
  const PeSection& resources = r.pe.sections[2];
  const PeSection& reloc = r.pe.sections[3];
  // File offset 0x400 is the end of the headers, which do change, so the comparison starts there
  // and runs up to the resource section.
  EXPECT_EQ(r.file.substr(0x400, before.sections[2].rawOffset - 0x400),
            original.substr(0x400, before.sections[2].rawOffset - 0x400));
  EXPECT_EQ(resources.virtualAddress, 0x3000u);
  // The image data alone grows from 15032 to 21574 bytes, which takes the section from 0x3000 to
  // beyond 0x8000.
  EXPECT_GT(reloc.virtualAddress, before.sections[3].virtualAddress);
  EXPECT_EQ(reloc.virtualAddress, testing::FixtureAlign(0x3000 + resources.virtualSize, 0x1000));
  EXPECT_EQ(reloc.rawOffset, resources.rawOffset + resources.rawSize);
  EXPECT_EQ(reloc.rawSize % 0x200, 0u);
  // The relocation block describes the code page at 0x1000, which has not moved, so its bytes stay
  // right wherever the section goes.
  EXPECT_EQ(r.file.substr(reloc.rawOffset, reloc.rawSize),
            original.substr(before.sections[3].rawOffset, before.sections[3].rawSize));
  // The file ends with the last section, without leftovers of the old layout.
  EXPECT_EQ(r.file.size(), static_cast<size_t>(reloc.rawOffset) + reloc.rawSize);
  EXPECT_EQ(GetLe(r.file, DirectoryAt(pe32Plus, 5), 4), reloc.virtualAddress);
  // The directory gives the block's real 12 bytes, not the section's padded size in the file.
  EXPECT_EQ(GetLe(r.file, DirectoryAt(pe32Plus, 5) + 4, 4), CodeRelocations().size());
  EXPECT_EQ(GetLe(r.file, DirectoryAt(pe32Plus, 2), 4), 0x3000u);
  EXPECT_EQ(GetLe(r.file, DirectoryAt(pe32Plus, 2) + 4, 4), resources.virtualSize);

  const size_t opt = OptionalHeaderAt();
  // The image size covers everything up to the end of the last section, rounded up to a page.
  EXPECT_EQ(GetLe(r.file, opt + 56, 4), testing::FixtureAlign(reloc.virtualAddress + reloc.virtualSize, 0x1000));
  // The total of initialized data grows by as much as the resource section's size in the file;
  // .reloc moves but keeps its size.
  EXPECT_EQ(GetLe(r.file, opt + 8, 4),
            GetLe(original, opt + 8, 4) + resources.rawSize - before.sections[2].rawSize);
  // MakePe stored 0x1234 here. That checksum would not fit the new bytes, and 0 stands for none.
  EXPECT_EQ(GetLe(r.file, opt + 64, 4), 0u);
  EXPECT_EQ(GetLe(r.file, opt + 32, 4), 0x1000u);
  EXPECT_EQ(GetLe(r.file, opt + 36, 4), 0x200u);
}

TEST_P(StubResources, AddsAResourceSectionBehindTheLastOne) {
  const bool pe32Plus = GetParam();
  const std::string original = MakePe(pe32Plus, {{".text", Section(".text"), testing::CODE},
                                                 {".reloc", CodeRelocations(), testing::DISCARDABLE_DATA}});
  const std::vector<IconImage> icon = {BitmapImage(32, 'x')};
  StubResourceChanges changes;
  changes.replaceIcon = true;
  changes.icon = icon;
  changes.replaceVersion = true;
  changes.versionBlock = "version";
  const Rewritten r = Rewrite(original, changes);
  ASSERT_EQ(r.pe.sections.size(), 3u);
  // .text takes 0x400 bytes of the file and .reloc 0x200, so the two end at 0xA00, where the new
  // section must start.
  EXPECT_EQ(r.file.substr(0x400, 0x600), original.substr(0x400, 0x600));  // .text and .reloc stay
  EXPECT_EQ(GetLe(r.file, DirectoryAt(pe32Plus, 5), 4), 0x2000u);
  const PeSection& added = r.pe.sections[2];
  EXPECT_EQ(added.name, ".rsrc");
  EXPECT_EQ(added.virtualAddress, 0x3000u);
  EXPECT_EQ(added.rawOffset, 0xA00u);
  EXPECT_EQ(added.characteristics, testing::READ_ONLY_DATA);
  // With no icons in the stub the ids start at 1, and with no old resource to take a language from
  // the default applies.
  ExpectIconGroup(r, icon, 1, STUB_DEFAULT_LANGUAGE);
  // One image, its group and the version block.
  EXPECT_EQ(r.resources.size(), 3u);
  EXPECT_EQ(ById(r.resources).at({RT_VERSION_TYPE, STUB_VERSION_ID})->data, "version");
  EXPECT_EQ(GetLe(r.file, OptionalHeaderAt() + 56, 4), testing::FixtureAlign(0x3000 + added.virtualSize, 0x1000));
}

TEST_P(StubResources, VersionAloneLeavesTheIcons) {
  // Only .text comes first here, so the resources lie at 0x2000.
  const std::string rsrc = WriteResourceTree(StubRcResources(), 0x2000);
  const std::string original = MakePe(GetParam(), {{".text", Section(".text"), testing::CODE},
                                                   {".rsrc", rsrc, testing::READ_ONLY_DATA}});
  StubResourceChanges changes;
  changes.replaceVersion = true;
  changes.versionBlock = "v2";
  const Rewritten r = Rewrite(original, changes);
  std::vector<Resource> expected = StubRcResources();
  // Index 8 is the version block in the list of StubRcResources; reordering that list would break
  // this line.
  expected[8].data = "v2";
  ASSERT_EQ(r.resources.size(), expected.size());
  // The order in the rewritten tree is left open, so each resource is searched for. Together with
  // the equal counts this rules out extra ones.
  for (const Resource& e : expected) {
    bool found = false;
    for (const Resource& now : r.resources) found |= now.type == e.type && now.name == e.name && now.data == e.data;
    EXPECT_TRUE(found) << e.name.id;
  }
}

// Runs each TEST_P with false and true and ends the test names in the format instead of a number.
INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, StubResources, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// A program to refuse, and the text its error message must start with.
struct BadStub {
  const char* what;
  std::string file;
  const char* message;
};

// Takes the file by value, so one good program can serve many cases.
std::string Patched(std::string file, size_t offset, uint64_t value, int bytes) {
  PutLe(&file, offset, value, bytes);
  return file;
}

TEST(StubResourcesRefusal, LayoutsItCannotChange) {
  const std::string rsrc = WriteResourceTree(StubRcResources(), 0x2000);
  const std::string plain = MakePe(false, {{".text", Section(".text"), testing::CODE},
                                           {".rsrc", rsrc, testing::READ_ONLY_DATA}});
  // .data is not discardable, so it would have to keep its address when the resources ahead of it
  // grow.
  const std::string dataBehind = MakePe(false, {{".text", Section(".text"), testing::CODE},
                                                {".rsrc", rsrc, testing::READ_ONLY_DATA},
                                                {".data", Section(".data"), testing::DATA}});
  // The block's first field is the page it applies to; 0x2000 is where .rsrc lies in the program
  // below.
  std::string intoResources = CodeRelocations();
  PutLe(&intoResources, 0, 0x2000, 4);
  const std::string relocatedResources =
      MakePe(false, {{".text", Section(".text"), testing::CODE},
                     {".rsrc", rsrc, testing::READ_ONLY_DATA},
                     {".reloc", intoResources, testing::DISCARDABLE_DATA}});
  // The root directory's first entry follows its 16-byte header, with the offset 4 bytes in. The
  // high bit marks a subdirectory, and the offset given is the section's size, so it starts just
  // past the end.
  std::string damagedTree = rsrc;
  PutLe(&damagedTree, 16 + 4, 0x80000000u | static_cast<uint32_t>(rsrc.size()), 4);
  // A PE32 optional header has 224 bytes, so the table starts at 0x58 + 0xE0 = 0x138. With 40
  // bytes an entry, the second starts at 0x160 and a table of two ends at 0x188; cutting the file
  // at 0x180 therefore hits the table, and at 0x100 the optional header.
  const size_t sectionTable = OptionalHeaderAt() + 224;
  // A table that fills the headers: no room for a .rsrc entry.
  const std::string full = Patched(MakePe(false, {{".text", Section(".text"), testing::CODE}}),
                                   sectionTable + 40, 0x6c6c7566, 4);
  const BadStub cases[] = {
      {"an ELF program", "\x7f" "ELF" + std::string(100, '\0'), "not a Windows program (no MZ header)"},
      {"no PE header", Patched(plain, 0x3C, 0x10, 4), "not a Windows program (no PE header)"},
      {"PE header beyond the end", Patched(plain, 0x3C, 0xFFFFFFF0u, 4), "not a Windows program (no PE header)"},
      {"a ROM image", Patched(plain, OptionalHeaderAt(), 0x107, 2), "neither a PE32 nor a PE32+ image"},
      {"cut in the optional header", plain.substr(0, 0x100), "the optional header is cut short"},
      {"cut in the section table", plain.substr(0, 0x180), "the section table does not fit the headers"},
      {"cut in a section", plain.substr(0, plain.size() - 0x200), "section 2 ('.rsrc') reaches beyond the end"},
      {"a certificate table", Patched(plain, DirectoryAt(false, 4) + 4, 0x100, 4), "it is signed"},
      {"an overlay", plain + "appended", "8 bytes follow the last section (an overlay)"},
      {"a symbol table", Patched(plain, 0x44 + 8, 0x400, 4), "it carries a symbol table"},
      {"17 data directories", Patched(plain, OptionalHeaderAt() + 92, 17, 4),
       "the data directories do not fit the optional header"},
      {"sections out of order", Patched(plain, sectionTable + 40 + 12, 0x1000, 4),
       "section 2 ('.rsrc') is not aligned or overlaps"},
      {"resource directory inside its section", Patched(plain, DirectoryAt(false, 2), 0x2010, 4),
       "the resource directory does not fill its section"},
      {"a section that cannot move", dataBehind, "the section '.data' follows the resources and is not discardable"},
      {"relocations into the resources", relocatedResources, "relocations point into the resources"},
      {"a damaged resource tree",
       MakePe(false, {{".text", Section(".text"), testing::CODE}, {".rsrc", damagedTree, testing::READ_ONLY_DATA}}),
       "resource directory: a directory outside the section"},
      {"no room for a section header", full, "its headers leave no room for another section"},
  };
  // A valid change, so a refusal can only come from the stub.
  StubResourceChanges changes;
  changes.replaceIcon = true;
  changes.icon = {BitmapImage(16, 'i')};
  for (const BadStub& c : cases) {
    std::string file = c.file, error;
    EXPECT_FALSE(RewriteStubResources(&file, changes, &error)) << c.what;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    // Compares the copy given to the rewrite with the case's own bytes, so a change made before
    // the error was found would show.
    EXPECT_EQ(file, c.file) << c.what << ": a refused stub stays as it was";
  }
}

TEST(StubResourcesRefusal, SharedSubdirectoriesCannotBlowUp) {
  // Each level's 4096 entries all lead to the one directory of the next
  // level, and those to one data entry: 4096^3 resources in 100 KiB.
  const uint32_t level[] = {0, 16 + 4096 * 8, 2 * (16 + 4096 * 8)};
  const uint32_t data = 3 * (16 + 4096 * 8);
  std::string tree(data + 16, '\0');
  for (int l = 0; l < 3; ++l) {
    // Offset 14 holds the number of entries with numeric ids; the count of named ones stays 0.
    PutLe(&tree, level[l] + 14, 4096, 2);
    for (uint32_t i = 0; i < 4096; ++i) {
      PutLe(&tree, level[l] + 16 + 8 * i, i + 1, 4);
      // The high bit marks an offset that leads to another directory. The last level leaves it
      // clear, and its entries all lead to the same data entry.
      PutLe(&tree, level[l] + 16 + 8 * i + 4, l < 2 ? (level[l + 1] | 0x80000000u) : data, 4);
    }
  }
  // The data entry is valid by itself: 4 bytes at 0x1000, the address the section is read for.
  // Only the number of entries can be the reason for a refusal.
  PutLe(&tree, data, 0x1000, 4);
  PutLe(&tree, data + 4, 4, 4);
  std::vector<Resource> resources;
  std::string error;
  // 4096^3 is more than 68 billion, so the reader has to count while it walks and stop at its
  // limit; collecting the entries first would not end in reasonable time or memory.
  EXPECT_FALSE(ReadResourceTree(tree, 0x1000, &resources, &error));
  EXPECT_EQ(error, "resource directory: more than 65536 entries");
}

}  // namespace
}  // namespace vzn
