#pragma once
// Why the last write failed, asked right after WriteBytes returned short:
// a full disk is the user's to fix by making room, and is reported as such.

namespace vzn {

// True when the system said the disk (or the user's quota) is full.
bool LastWriteFoundDiskFull();

}  // namespace vzn
