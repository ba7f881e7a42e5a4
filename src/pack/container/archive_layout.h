#pragma once
// Where everything landed in the volumes, so that tests can flip bytes, cut
// volumes short or patch fields of chosen blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vzn {

enum class RangeKind { Block, PackedData, AuxiliaryData };

struct LayoutRange {
  uint32_t volume = 0;
  uint64_t offset = 0;  // in its volume; an encrypted block starts at its length
  uint64_t size = 0;    // the bytes it occupies in the file
  RangeKind kind = RangeKind::Block;
  uint8_t type = 0;   // the block's type; for data, the type of the block it follows
  int32_t item = -1;  // index into ArchiveDescription::items; -1 for the archive's own blocks
};

// In file order, volume by volume.
using ArchiveLayout = std::vector<LayoutRange>;

// The nth (from 0) range of this kind and type that belongs to item, or null.
const LayoutRange* FindRange(const ArchiveLayout& layout, RangeKind kind, uint8_t type,
                             int32_t item, size_t nth = 0);

}  // namespace vzn
