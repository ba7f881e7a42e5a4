/*
 * Distributes pieces over volumes by tracking the bytes used in the current one. Start has to
 * succeed before anything is placed, and Finish comes last, since it closes the final volume and
 * moves the plans out. The end block is not counted in used_; Room() sets its size aside instead,
 * so it still fits whenever a volume is closed.
 */
#include "pack/container/volume_planner.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace vzn {

VolumePlanner::VolumePlanner(uint64_t limit, PlannedPiece header,
                             std::vector<PlannedPiece> firstExtras, PlannedPiece end)
    : limit_(limit != 0 ? limit : std::numeric_limits<uint64_t>::max()),
      header_(std::move(header)),
      end_(std::move(end)) {
  volumes_.emplace_back();
  firstExtras.insert(firstExtras.begin(), header_);
  headCount_ = firstExtras.size();
  Append(std::move(firstExtras));
}

// Room() subtracts unsigned sizes and would wrap round to a huge value if the head and end block
// exceeded the limit; this check rules that out.
bool VolumePlanner::Start(std::string* error) {
  // A later volume's head is never larger than the first's.
  if (used_ + end_.Size() <= limit_) return true;
  *error = "a volume of " + std::to_string(limit_) + " bytes cannot hold even its header";
  return false;
}

void VolumePlanner::Append(std::vector<PlannedPiece> pieces) {
  used_ += PiecesSize(pieces);
  VolumePlan& volume = volumes_.back();
  std::move(pieces.begin(), pieces.end(), std::back_inserter(volume));
}

void VolumePlanner::NextVolume() {
  volumes_.back().push_back(end_);
  volumes_.emplace_back();
  used_ = 0;
  // Later volumes open with the header alone, without the first volume's extras, and Fresh()
  // compares against this count.
  headCount_ = 1;
  Append({header_});
}

// Moves to the next volume when the current one is short of bytes; false when
// even an empty volume is.
bool VolumePlanner::MakeRoom(uint64_t bytes, std::string* error) {
  if (Room() >= bytes) return true;
  // A volume that holds only its head is not left behind, as the next one would otherwise follow
  // an empty volume.
  if (!Fresh()) NextVolume();
  if (Room() >= bytes) return true;
  *error = "the volume size is too small: " + std::to_string(bytes) +
           " bytes must stay together in one volume";
  return false;
}

bool VolumePlanner::PlaceWhole(std::vector<PlannedPiece> pieces, std::string* error) {
  if (!MakeRoom(PiecesSize(pieces), error)) return false;
  Append(std::move(pieces));
  return true;
}

bool VolumePlanner::PlaceSplittable(int32_t item, uint64_t dataSize, uint32_t granule,
                                    const PartHead& head, std::string* error) {
  uint64_t offset = 0;
  for (bool continued = false;; continued = true) {
    std::vector<PlannedPiece> pieces;
    // A trial head, built only to learn its size; the real one needs the part size, which depends
    // on the room left after the head.
    if (!head(0, continued, false, &pieces, error)) return false;
    const uint64_t headSize = PiecesSize(pieces);
    const uint64_t remaining = dataSize - offset;
    // A part carries at least one granule, so that it makes progress.
    if (!MakeRoom(headSize + std::min<uint64_t>(remaining, granule), error)) return false;
    const uint64_t space = Room() - headSize;
    // With 1000 bytes remaining, room for 500 and a granule of 16, the part takes 496. The last
    // part takes all that remains, and empty data still yields one head with a part of 0 bytes.
    const uint64_t part = remaining <= space ? remaining : space - space % granule;
    const bool continues = part < remaining;
    pieces.clear();
    if (!head(part, continued, continues, &pieces, error)) return false;
    pieces.push_back(DataPiece(RangeKind::PackedData, pieces.front().type, item, offset, part));
    Append(std::move(pieces));
    offset += part;
    if (!continues) return true;
    NextVolume();
  }
}

std::vector<VolumePlan> VolumePlanner::Finish() {
  volumes_.back().push_back(end_);
  return std::move(volumes_);
}

}  // namespace vzn
