#pragma once
// Folders that no other user may have placed, redirected or may look into.
// The installer extracts into the shared temporary folder, where on POSIX any
// user could otherwise plant a folder or a link of the awaited name first.

namespace vzn {

// Creates path as a new folder of its own. POSIX: owner-only permissions
// (0700), false when anything, a link included, is already at path or the
// new folder is not the caller's own. Windows: a plain new folder, which
// takes the per-user temporary folder's protection.
bool MakePrivateDirectory(const char* path);

}  // namespace vzn
