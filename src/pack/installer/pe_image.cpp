/*
 * Replaces the resource section of a PE image held in memory, or adds one where there is none.
 * ReadPeImage parses the headers and refuses layouts that the rebuild cannot keep; the PeImage it
 * fills must belong to the same bytes that ReplaceResourceSection is given, since its offsets are
 * used there without another check. The new file grows in a Rebuild: appending or resizing lays
 * out the bytes and moves what follows, then WriteHeaders stores the fields that both cases
 * change. The caller's file is replaced as the last step, so a failure leaves it unchanged.
 */
#include "pack/installer/pe_image.h"

#include <algorithm>

#include "pack/le_bytes.h"

namespace vzn {
namespace {

constexpr size_t COFF_SIZE = 20;
constexpr size_t SECTION_ENTRY_SIZE = 40;
constexpr uint32_t MAX_SECTIONS = 96;
constexpr uint32_t PAGE_SIZE = 0x1000;
constexpr uint32_t SCN_INITIALIZED_DATA = 0x00000040;
constexpr uint32_t SCN_MEM_DISCARDABLE = 0x02000000;
constexpr uint32_t SCN_MEM_READ = 0x40000000;
// Far above what an installer's scan allows for the whole stub; it keeps the
// sizes below within 32 bits.
constexpr size_t RESOURCE_SECTION_LIMIT = size_t(64) << 20;

// Optional header fields at the same place in PE32 and PE32+.
constexpr size_t OPT_SIZE_OF_INITIALIZED_DATA = 8;
constexpr size_t OPT_SECTION_ALIGNMENT = 32;
constexpr size_t OPT_FILE_ALIGNMENT = 36;
constexpr size_t OPT_SIZE_OF_IMAGE = 56;
constexpr size_t OPT_SIZE_OF_HEADERS = 60;
constexpr size_t OPT_CHECKSUM = 64;

// Section table entry fields.
constexpr size_t SEC_VIRTUAL_SIZE = 8;
constexpr size_t SEC_VIRTUAL_ADDRESS = 12;
constexpr size_t SEC_RAW_SIZE = 16;
constexpr size_t SEC_RAW_OFFSET = 20;
constexpr size_t SEC_CHARACTERISTICS = 36;

// Rounds up, leaving multiples alone: with 0x1000, 0x1234 becomes 0x2000 and 0x2000 stays. It
// works in 64 bits so that addresses near 4 GiB do not wrap; alignment must not be 0.
uint64_t Align(uint64_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The address space a section takes up, before alignment; the raw size stands in for a virtual
// size of 0.
uint32_t Span(const PeSection& section) {
  return section.virtualSize != 0 ? section.virtualSize : section.rawSize;
}

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// The end is exclusive and computed in 64 bits, so a section close to 4 GiB does not wrap to a low
// address.
bool Contains(const PeSection& section, uint64_t rva) {
  return rva >= section.virtualAddress && rva < static_cast<uint64_t>(section.virtualAddress) + Span(section);
}

// All offsets and sizes here come from the file and are checked before use.
bool ReadSections(const std::string& file, uint32_t count, size_t tableOffset, PeImage* image,
                  std::string* error) {
  // The lowest address and file offset the next section may use. Both start behind the headers and
  // never go back, so the accepted sections are in rising order without overlaps. Later code
  // relies on this when it takes the last entry as the end of the image.
  uint64_t nextAddress = Align(image->sizeOfHeaders, image->sectionAlignment);
  uint64_t nextRaw = image->sizeOfHeaders;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = tableOffset + i * SECTION_ENTRY_SIZE;
    PeSection s;
    s.headerOffset = at;
    s.name = file.substr(at, 8);
    // A name of eight characters has no terminator: find then returns npos, and min picks the full
    // length.
    s.name.resize(std::min(s.name.find('\0'), s.name.size()));
    s.virtualSize = static_cast<uint32_t>(GetLe(file, at + SEC_VIRTUAL_SIZE, 4));
    s.virtualAddress = static_cast<uint32_t>(GetLe(file, at + SEC_VIRTUAL_ADDRESS, 4));
    s.rawSize = static_cast<uint32_t>(GetLe(file, at + SEC_RAW_SIZE, 4));
    s.rawOffset = static_cast<uint32_t>(GetLe(file, at + SEC_RAW_OFFSET, 4));
    s.characteristics = static_cast<uint32_t>(GetLe(file, at + SEC_CHARACTERISTICS, 4));
    const std::string which = "section " + std::to_string(i + 1) + " ('" + s.name + "')";
    if (s.virtualAddress % image->sectionAlignment != 0 || s.virtualAddress < nextAddress)
      return Fail(error, which + " is not aligned or overlaps the one before it");
    nextAddress = Align(static_cast<uint64_t>(s.virtualAddress) + Span(s), image->sectionAlignment);
    if (nextAddress > UINT32_MAX) return Fail(error, which + " ends beyond 4 GiB");
    // A section without bytes in the file, such as uninitialized data, is not held to the file
    // order and does not advance nextRaw.
    if (s.rawSize != 0) {
      if (s.rawOffset % image->fileAlignment != 0 || s.rawSize % image->fileAlignment != 0 || s.rawOffset < nextRaw)
        return Fail(error, which + ": its bytes in the file are not aligned or not in section order");
      nextRaw = static_cast<uint64_t>(s.rawOffset) + s.rawSize;
      if (nextRaw > file.size()) return Fail(error, which + " reaches beyond the end of the file");
    }
    image->sections.push_back(s);
  }
  // From here on the end of the file is the end of the last section's bytes, which lets a resize
  // of the last section drop everything behind the old resources.
  if (file.size() > nextRaw)
    return Fail(error, std::to_string(file.size() - nextRaw) +
                           " bytes follow the last section (an overlay): a bare stub has none");
  return true;
}

// Relocations into the resources or behind them would move with them: only
// images without such relocations can be changed.
bool CheckRelocations(const std::string& file, const PeImage& image, uint32_t firstMoved, std::string* error) {
  const PeDirectory relocations = image.directories.size() > PE_DIRECTORY_BASE_RELOCATION
                                      ? image.directories[PE_DIRECTORY_BASE_RELOCATION]
                                      : PeDirectory{};
  if (relocations.size == 0) return true;
  for (const PeSection& s : image.sections) {
    if (!Contains(s, relocations.rva)) continue;
    const uint64_t inSection = relocations.rva - s.virtualAddress;
    // The table must lie in bytes the file really holds, not just in the section's address range;
    // otherwise the loop is left for the error below.
    if (inSection + relocations.size > s.rawSize) break;
    size_t at = s.rawOffset + static_cast<size_t>(inSection);
    const size_t end = at + relocations.size;
    // A block is a page address, its own size including these 8 bytes, and then 2-byte entries.
    while (at + 8 <= end) {
      const uint32_t page = static_cast<uint32_t>(GetLe(file, at, 4));
      const uint32_t blockSize = static_cast<uint32_t>(GetLe(file, at + 4, 4));
      if (blockSize < 8 || blockSize % 2 != 0 || blockSize > end - at) break;
      for (size_t e = at + 8; e + 2 <= at + blockSize; e += 2) {
        const uint32_t entry = static_cast<uint32_t>(GetLe(file, e, 2));
        // The upper four bits are the type, where 0 is padding, and the lower twelve the offset in
        // the page: entry 0x3010 in page 0x5000 patches address 0x5010.
        if ((entry >> 12) != 0 && page + (entry & 0xFFF) >= firstMoved)
          return Fail(error, "relocations point into the resources or behind them");
      }
      at += blockSize;
    }
    return true;
  }
  return Fail(error, "the relocation table lies outside the sections");
}

}  // namespace

// Gives -1 both for an image without resources and for a resource address outside all sections;
// ReadPeImage tells the two apart by looking at the address.
int PeImage::ResourceSection() const {
  if (directories.size() <= PE_DIRECTORY_RESOURCE || directories[PE_DIRECTORY_RESOURCE].rva == 0) return -1;
  for (size_t i = 0; i < sections.size(); ++i)
    if (Contains(sections[i], directories[PE_DIRECTORY_RESOURCE].rva)) return static_cast<int>(i);
  return -1;
}

// All offsets and sizes here come from the file and are checked before use.
bool ReadPeImage(const std::string& file, PeImage* image, std::string* error) {
  *image = PeImage();
  if (file.compare(0, 2, "MZ") != 0) return Fail(error, "not a Windows program (no MZ header)");
  // A file too short for the DOS header gets its own size as the offset, so the next test fails
  // without reading at 0x3C.
  const uint64_t peOffset = file.size() < 0x40 ? file.size() : GetLe(file, 0x3C, 4);
  // The size test has to come first: compare throws when its position lies beyond the end of the
  // file.
  if (peOffset + 4 + COFF_SIZE > file.size() || file.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0)
    return Fail(error, "not a Windows program (no PE header)");
  image->coffOffset = static_cast<size_t>(peOffset) + 4;
  const uint32_t sectionCount = static_cast<uint32_t>(GetLe(file, image->coffOffset + 2, 2));
  const uint32_t symbolTable = static_cast<uint32_t>(GetLe(file, image->coffOffset + 8, 4));
  const uint32_t optionalSize = static_cast<uint32_t>(GetLe(file, image->coffOffset + 16, 2));
  image->optionalOffset = image->coffOffset + COFF_SIZE;
  if (image->optionalOffset + optionalSize > file.size() || optionalSize < 2)
    return Fail(error, "the optional header is cut short");
  const uint32_t magic = static_cast<uint32_t>(GetLe(file, image->optionalOffset, 2));
  if (magic != 0x10B && magic != 0x20B) return Fail(error, "neither a PE32 nor a PE32+ image");
  image->pe32Plus = magic == 0x20B;
  // PE32+ has the count 16 bytes later because its four stack and heap sizes take 8 bytes each
  // instead of 4. Its wider image base makes no difference, as it fills the place of a field that
  // PE32+ lacks.
  const size_t countField = image->pe32Plus ? 108 : 92;
  if (optionalSize < countField + 4) return Fail(error, "the optional header is cut short");
  const uint32_t directoryCount = static_cast<uint32_t>(GetLe(file, image->optionalOffset + countField, 4));
  // With all 16 directories a PE32+ optional header needs 108 + 4 + 128 = 240 bytes.
  if (directoryCount > 16 || optionalSize < countField + 4 + 8 * static_cast<size_t>(directoryCount))
    return Fail(error, "the data directories do not fit the optional header");
  for (uint32_t i = 0; i < directoryCount; ++i) {
    const size_t at = image->optionalOffset + countField + 4 + 8 * i;
    image->directories.push_back(
        {static_cast<uint32_t>(GetLe(file, at, 4)), static_cast<uint32_t>(GetLe(file, at + 4, 4))});
  }
  image->sectionAlignment = static_cast<uint32_t>(GetLe(file, image->optionalOffset + OPT_SECTION_ALIGNMENT, 4));
  image->fileAlignment = static_cast<uint32_t>(GetLe(file, image->optionalOffset + OPT_FILE_ALIGNMENT, 4));
  image->sizeOfHeaders = static_cast<uint32_t>(GetLe(file, image->optionalOffset + OPT_SIZE_OF_HEADERS, 4));
  // Align divides by both values, so 0 must not get through; the power-of-two test refuses it.
  if (!IsPowerOfTwo(image->fileAlignment) || image->fileAlignment < 512 || image->fileAlignment > 65536 ||
      !IsPowerOfTwo(image->sectionAlignment) || image->sectionAlignment < PAGE_SIZE ||
      image->sectionAlignment < image->fileAlignment)
    return Fail(error, "file or section alignment that the writer cannot keep");
  if (sectionCount == 0 || sectionCount > MAX_SECTIONS) return Fail(error, "no sections or too many");
  const size_t tableOffset = image->optionalOffset + optionalSize;
  image->sectionTableEnd = tableOffset + SECTION_ENTRY_SIZE * sectionCount;
  if (image->sectionTableEnd > image->sizeOfHeaders || image->sizeOfHeaders > file.size())
    return Fail(error, "the section table does not fit the headers");
  // The header finds the symbol table by file offset, which the rebuild does not adjust when bytes
  // move.
  if (symbolTable != 0) return Fail(error, "it carries a symbol table (strip it first)");
  // A signature covers the image's bytes, so changing the resources would invalidate it.
  if (image->directories.size() > PE_DIRECTORY_SECURITY && image->directories[PE_DIRECTORY_SECURITY].size != 0)
    return Fail(error, "it is signed (it has a certificate table): sign the installer instead");
  if (!ReadSections(file, sectionCount, tableOffset, image, error)) return false;
  const int resources = image->ResourceSection();
  if (resources >= 0) {
    const PeSection& s = image->sections[resources];
    const PeDirectory d = image->directories[PE_DIRECTORY_RESOURCE];
    // The rebuild overwrites the whole section from its first byte, so the directory has to start
    // there and anything stored before it would be lost.
    if (d.rva != s.virtualAddress || d.size > s.rawSize || s.rawSize == 0)
      return Fail(error, "the resource directory does not fill its section from the start");
  } else if (image->directories.size() > PE_DIRECTORY_RESOURCE && image->directories[PE_DIRECTORY_RESOURCE].rva != 0) {
    return Fail(error, "the resource directory lies outside the sections");
  } else {
    // Without this, adding resources would give the image a second section named .rsrc.
    for (const PeSection& s : image->sections)
      if (s.name == ".rsrc") return Fail(error, "a .rsrc section that the resource directory does not name");
  }
  return true;
}

// The address at which ReplaceResourceSection will place the section. Resource data entries hold
// image-relative addresses, so the section's content has to be built for this one. An existing
// section keeps its address; a new one goes behind the last: start 0x5000 with a span of 0x1234
// gives 0x7000.
uint32_t ResourceSectionRva(const PeImage& image) {
  const int resources = image.ResourceSection();
  if (resources >= 0) return image.sections[resources].virtualAddress;
  const PeSection& last = image.sections.back();
  return static_cast<uint32_t>(Align(static_cast<uint64_t>(last.virtualAddress) + Span(last), image.sectionAlignment));
}

namespace {

// The image being rebuilt: its bytes, section table and directories as they
// will be written, and which section holds the resources.
struct Rebuild {
  std::string out;
  std::vector<PeSection> sections;
  std::vector<PeDirectory> directories;
  // An index rather than a pointer, so it stays valid when the vector grows.
  size_t resourceIndex = 0;
  // Signed, because smaller resources shrink the total.
  int64_t initializedDataChange = 0;
};

bool AppendResourceSection(const std::string& file, const PeImage& image, const std::string& padded,
                           uint32_t size, Rebuild* r, std::string* error) {
  // The new entry goes directly behind the table, so no existing entry has to move.
  const size_t at = image.sectionTableEnd;
  // The file's size serves as the limit when no section has bytes in the file.
  uint64_t firstRaw = file.size();
  for (const PeSection& s : image.sections)
    if (s.rawSize != 0) firstRaw = std::min<uint64_t>(firstRaw, s.rawOffset);
  // The 40 bytes must end before the headers and the first section's data do, and must all be
  // zero, since other data, such as bound imports, can follow the table. If nothing but zeros
  // follows up to the end of the file, the search gives npos and passes.
  if (at + SECTION_ENTRY_SIZE > std::min<uint64_t>(image.sizeOfHeaders, firstRaw) ||
      file.find_first_not_of('\0', at) < at + SECTION_ENTRY_SIZE)
    return Fail(error, "its headers leave no room for another section");
  PeSection added;
  added.name = ".rsrc";
  added.virtualAddress = ResourceSectionRva(image);
  added.virtualSize = size;
  added.rawSize = static_cast<uint32_t>(padded.size());
  added.rawOffset = static_cast<uint32_t>(Align(file.size(), image.fileAlignment));
  added.characteristics = SCN_INITIALIZED_DATA | SCN_MEM_READ;
  added.headerOffset = at;
  r->out = file;
  // Fills the gap up to the aligned offset with zeros, so that the section's bytes start exactly
  // at rawOffset.
  r->out.resize(added.rawOffset, '\0');
  r->out += padded;
  r->out.replace(at, 8, std::string(".rsrc\0\0\0", 8));
  PutLe(&r->out, at + SEC_CHARACTERISTICS, added.characteristics, 4);
  // The section count in the COFF header. The new section is not in the vector yet, hence the + 1.
  PutLe(&r->out, image.coffOffset + 2, r->sections.size() + 1, 2);
  r->sections.push_back(added);
  r->resourceIndex = r->sections.size() - 1;
  r->initializedDataChange = added.rawSize;
  return true;
}

// The sections behind the resources move as a whole, by whole pages and
// whole file blocks; only discardable ones (.reloc) can, since code refers
// to the others by address.
bool ResizeResourceSection(const std::string& file, const PeImage& image, const std::string& padded, uint32_t size,
                           Rebuild* r, std::string* error) {
  // A reference into the vector, valid throughout because no section is added here.
  PeSection& old = r->sections[r->resourceIndex];
  const uint32_t oldStart = old.virtualAddress;
  const bool later = r->resourceIndex + 1 < r->sections.size();
  // Needed even when no section follows, because a relocation inside the resources would patch the
  // new content.
  if (!CheckRelocations(file, image, oldStart, error)) return false;
  int64_t addressShift = 0, rawShift = 0;
  if (later) {
    const PeSection& next = r->sections[r->resourceIndex + 1];
    for (size_t i = r->resourceIndex + 1; i < r->sections.size(); ++i)
      if ((r->sections[i].characteristics & SCN_MEM_DISCARDABLE) == 0)
        return Fail(error, "the section '" + r->sections[i].name +
                               "' follows the resources and is not discardable: it cannot move");
    // A directory inside the old resources would lose its data. Those in the sections behind are
    // allowed, except for debug data, and follow the move further down.
    for (size_t d = 0; d < r->directories.size(); ++d) {
      if (d == PE_DIRECTORY_RESOURCE || r->directories[d].rva == 0) continue;
      // Debug entries hold file offsets too, which this move does not follow.
      if (Contains(old, r->directories[d].rva) || (d == PE_DIRECTORY_DEBUG && r->directories[d].rva >= next.virtualAddress))
        return Fail(error, "data directory " + std::to_string(d) + " lies in the resources or in a section behind them");
    }
    // The next section goes to the first aligned address behind the new resources. With a start of
    // 0x5000, a size of 0x2100 and pages of 0x1000 that is 0x8000; if it was at 0x7000, the shift
    // is 0x1000. Smaller resources can make it negative.
    addressShift = static_cast<int64_t>(Align(static_cast<uint64_t>(oldStart) + size, image.sectionAlignment)) -
                   next.virtualAddress;
    // Everything from the old end on is copied as it is, gaps included, so one shift fits all
    // later sections. Both raw sizes are multiples of the file alignment, and so is their
    // difference.
    const uint64_t oldEnd = static_cast<uint64_t>(old.rawOffset) + old.rawSize;
    rawShift = static_cast<int64_t>(old.rawOffset) + static_cast<int64_t>(padded.size()) - static_cast<int64_t>(oldEnd);
    r->out = file.substr(0, old.rawOffset) + padded + file.substr(static_cast<size_t>(oldEnd));
  } else {
    r->out = file.substr(0, old.rawOffset) + padded;
  }
  // Has to happen before rawSize is overwritten, as the change is measured against the old size.
  if (old.characteristics & SCN_INITIALIZED_DATA)
    r->initializedDataChange = static_cast<int64_t>(padded.size()) - old.rawSize;
  old.virtualSize = size;
  old.rawSize = static_cast<uint32_t>(padded.size());
  for (size_t i = r->resourceIndex + 1; i < r->sections.size(); ++i) {
    PeSection& s = r->sections[i];
    s.virtualAddress = static_cast<uint32_t>(s.virtualAddress + addressShift);
    // An offset without bytes behind it points at nothing that moved, so it stays.
    if (s.rawSize != 0) s.rawOffset = static_cast<uint32_t>(s.rawOffset + rawShift);
    PutLe(&r->out, s.headerOffset + SEC_VIRTUAL_ADDRESS, s.virtualAddress, 4);
    PutLe(&r->out, s.headerOffset + SEC_RAW_OFFSET, s.rawOffset, 4);
  }
  // The directories still hold old addresses and are compared with the old start. None but the
  // resource directory can lie in the resources by now, so the others at or above that start
  // belong to what moved; WriteHeaders sets the resource entry.
  for (size_t d = 0; later && d < r->directories.size(); ++d)
    if (d != PE_DIRECTORY_RESOURCE && r->directories[d].rva >= oldStart)
      r->directories[d].rva = static_cast<uint32_t>(r->directories[d].rva + addressShift);
  return true;
}

// Runs after the sections have their final places, because it derives the directory entry and the
// image size from them.
void WriteHeaders(const PeImage& image, uint32_t size, Rebuild* r) {
  std::string& out = r->out;
  const PeSection& placed = r->sections[r->resourceIndex];
  PutLe(&out, placed.headerOffset + SEC_VIRTUAL_SIZE, placed.virtualSize, 4);
  PutLe(&out, placed.headerOffset + SEC_VIRTUAL_ADDRESS, placed.virtualAddress, 4);
  PutLe(&out, placed.headerOffset + SEC_RAW_SIZE, placed.rawSize, 4);
  PutLe(&out, placed.headerOffset + SEC_RAW_OFFSET, placed.rawOffset, 4);
  // The directory gets the size without padding, while the section's raw size includes it.
  r->directories[PE_DIRECTORY_RESOURCE] = {placed.virtualAddress, size};
  const size_t directoryTable = image.optionalOffset + (image.pe32Plus ? 112 : 96);
  for (size_t d = 0; d < r->directories.size(); ++d) {
    PutLe(&out, directoryTable + 8 * d, r->directories[d].rva, 4);
    PutLe(&out, directoryTable + 8 * d + 4, r->directories[d].size, 4);
  }
  // Sections are in rising address order, so the last one determines the size of the image.
  const PeSection& last = r->sections.back();
  PutLe(&out, image.optionalOffset + OPT_SIZE_OF_IMAGE,
        Align(static_cast<uint64_t>(last.virtualAddress) + Span(last), image.sectionAlignment), 4);
  const int64_t initialized =
      static_cast<int64_t>(GetLe(out, image.optionalOffset + OPT_SIZE_OF_INITIALIZED_DATA, 4)) + r->initializedDataChange;
  // The old total comes from the file and may be smaller than what is taken away, so the result is
  // held at 0 or above.
  PutLe(&out, image.optionalOffset + OPT_SIZE_OF_INITIALIZED_DATA, static_cast<uint64_t>(std::max<int64_t>(initialized, 0)),
        4);
  // Windows checks the sum of drivers only, and the payload behind the stub
  // would make any sum computed here wrong.
  PutLe(&out, image.optionalOffset + OPT_CHECKSUM, 0, 4);
}

}  // namespace

bool ReplaceResourceSection(std::string* file, const PeImage& image, const std::string& section,
                            std::string* error) {
  // WriteHeaders fills this entry in place; the optional header is not enlarged to make room for
  // it.
  if (image.directories.size() <= PE_DIRECTORY_RESOURCE)
    return Fail(error, "it has no data directory entry for resources");
  if (section.size() > RESOURCE_SECTION_LIMIT) return Fail(error, "the resources would outgrow " + std::to_string(RESOURCE_SECTION_LIMIT >> 20) + " MiB");
  const uint32_t size = static_cast<uint32_t>(section.size());
  std::string padded = section;
  // The bytes in the file must fill whole blocks: 0x1234 bytes with an alignment of 0x200 become
  // 0x1400. The unpadded size is kept for the virtual size and the directory.
  padded.resize(Align(section.size(), image.fileAlignment), '\0');
  Rebuild r;
  // Copies, so that image keeps describing the old layout while the new one takes shape.
  r.sections = image.sections;
  r.directories = image.directories;
  const int resources = image.ResourceSection();
  if (resources < 0) {
    if (!AppendResourceSection(*file, image, padded, size, &r, error)) return false;
  } else {
    r.resourceIndex = static_cast<size_t>(resources);
    if (!ResizeResourceSection(*file, image, padded, size, &r, error)) return false;
  }
  WriteHeaders(image, size, &r);
  *file = std::move(r.out);
  return true;
}

}  // namespace vzn
