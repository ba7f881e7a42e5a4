#pragma once
// Whether any process on the machine runs a given executable. The installer
// asks again and again while it waits for its setup program; it does not rely
// on the process that it started, because a setup may hand over to a copy of
// itself and end.

namespace vzn {

// Awaited paths and the names compared with them are held in buffers of this
// size; a longer path is never running.
constexpr int AWAITED_PATH_SIZE = 1024;

// path: in the engine's '\' form. Case is ignored. False also whenever the
// question cannot be answered. On Linux only processes of the caller's real
// user count.
bool IsProcessRunning(const char* path);

}  // namespace vzn
