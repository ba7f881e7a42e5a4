/*
 * Fills in the fields in which each kind of item differs from the defaults; the caller may still
 * change the rest.
 */
#include "pack/container/archive_description.h"

#include <utility>

namespace vzn {

EntryDescription FileEntry(std::string name, ContentSource contents) {
  EntryDescription entry;
  entry.name = std::move(name);
  entry.contents = std::move(contents);
  return entry;
}

EntryDescription DirectoryEntry(std::string name) {
  EntryDescription entry;
  entry.directory = true;
  entry.name = std::move(name);
  entry.attributes = ATTRIBUTE_DIRECTORY;
  return entry;
}

AuxiliaryDescription AuxiliaryWithZeroData(uint32_t value, uint64_t countA, uint64_t countB) {
  AuxiliaryDescription aux;
  aux.value = value;
  aux.countA = countA;
  aux.countB = countB;
  // Counts of 1 and 2 give (256 + 2) * 2 = 516 bytes.
  aux.data.assign(static_cast<size_t>((countA * 256 + countB) * 2), '\0');
  return aux;
}

}  // namespace vzn
