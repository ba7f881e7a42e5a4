#pragma once
// Room on a disk, asked before an extraction writes anything: a run that
// cannot fit stops at once instead of when the disk is full.
#include <cstdint>

namespace vzn {

// Bytes that this user may still write on the volume of folder, which must
// exist. False when the system cannot say.
bool QueryFreeSpace(const char* folder, uint64_t& bytes);

// Whether bytes fit on the volume of path ('\'-separated), or of its nearest
// folder that exists (an extraction creates its destination). True when the
// free space cannot be learnt: the check never stops a run on a guess.
bool HasRoomFor(const char* path, uint64_t bytes);

}  // namespace vzn
