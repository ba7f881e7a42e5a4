/*
 * Searches the layout in file order, across volumes.
 */
#include "pack/container/archive_layout.h"

namespace vzn {

const LayoutRange* FindRange(const ArchiveLayout& layout, RangeKind kind, uint8_t type,
                             int32_t item, size_t nth) {
  for (const LayoutRange& range : layout) {
    // nth drops only on a full match, since && stops earlier otherwise.
    if (range.kind == kind && range.type == type && range.item == item && nth-- == 0) return &range;
  }
  return nullptr;
}

}  // namespace vzn
