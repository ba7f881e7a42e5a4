#pragma once
// Splits the archive into volumes of a largest size: every volume opens with
// an archive header block and closes with an end block; groups of blocks stay
// together, and only a file's packed data is split, on multiples of a granule.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pack/container/volume_plan.h"

namespace vzn {

class VolumePlanner {
 public:
  // The head of a part of a split file: continued when it opens a later part,
  // continues when another part follows. Its size may depend on continued only.
  using PartHead = std::function<bool(uint64_t partSize, bool continued, bool continues,
                                      std::vector<PlannedPiece>* head, std::string* error)>;

  // limit: the largest volume (0: no limit). Every volume begins with header,
  // the first also with firstExtras, and ends with end.
  VolumePlanner(uint64_t limit, PlannedPiece header, std::vector<PlannedPiece> firstExtras,
                PlannedPiece end);

  // False when the volume size leaves no room at all.
  bool Start(std::string* error);
  // The pieces go into one volume: the current one, or the next when they do
  // not fit.
  bool PlaceWhole(std::vector<PlannedPiece> pieces, std::string* error);
  // A head and dataSize bytes of data, split over as many volumes as needed.
  bool PlaceSplittable(int32_t item, uint64_t dataSize, uint32_t granule, const PartHead& head,
                       std::string* error);
  // Ends the last volume. The header pieces still need their flags.
  std::vector<VolumePlan> Finish();

 private:
  uint64_t Room() const { return limit_ - used_ - end_.Size(); }
  bool Fresh() const { return volumes_.back().size() == headCount_; }
  void Append(std::vector<PlannedPiece> pieces);
  void NextVolume();
  bool MakeRoom(uint64_t bytes, std::string* error);

  uint64_t limit_;
  PlannedPiece header_;
  PlannedPiece end_;
  std::vector<VolumePlan> volumes_;
  uint64_t used_ = 0;
  size_t headCount_ = 0;
};

}  // namespace vzn
