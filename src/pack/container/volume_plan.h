#pragma once
// What goes into each volume, in order, before anything is written: framed
// blocks, and stretches of data that are read from their item when written.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pack/container/archive_layout.h"

namespace vzn {

struct PlannedPiece {
  RangeKind kind = RangeKind::Block;
  uint8_t type = 0;
  int32_t item = -1;
  std::string bytes;        // a block as the file holds it; empty for data
  uint64_t dataOffset = 0;  // data: where this stretch starts in its item's data
  uint64_t dataSize = 0;

  uint64_t Size() const { return kind == RangeKind::Block ? bytes.size() : dataSize; }
};

using VolumePlan = std::vector<PlannedPiece>;

inline PlannedPiece BlockPiece(std::string framed, uint8_t type, int32_t item) {
  PlannedPiece piece;
  piece.type = type;
  piece.item = item;
  piece.bytes = std::move(framed);
  return piece;
}

inline PlannedPiece DataPiece(RangeKind kind, uint8_t type, int32_t item, uint64_t offset,
                              uint64_t size) {
  PlannedPiece piece;
  piece.kind = kind;
  piece.type = type;
  piece.item = item;
  piece.dataOffset = offset;
  piece.dataSize = size;
  return piece;
}

inline uint64_t PiecesSize(const std::vector<PlannedPiece>& pieces) {
  uint64_t total = 0;
  for (const PlannedPiece& piece : pieces) total += piece.Size();
  return total;
}

}  // namespace vzn
