#pragma once
// The whole archive laid out before a byte is written: the description is
// checked, every file's CRC taken, every block built and framed, and the
// volumes filled, so that each volume header already knows whether it is the
// last.
#include <string>
#include <vector>

#include "pack/container/archive_description.h"
#include "pack/container/archive_layout.h"
#include "pack/container/packed_stream.h"
#include "pack/container/volume_plan.h"

namespace vzn {

struct ArchivePlan {
  std::vector<VolumePlan> volumes;
  std::vector<PackedStream> packed;  // by item; empty for items that are no files
};

// The archive must outlive the plan: data pieces are read from its items.
bool PlanArchive(const ArchiveDescription& archive, ArchivePlan* plan, std::string* error);

ArchiveLayout LayoutOf(const ArchivePlan& plan);

}  // namespace vzn
