#pragma once
// What the installer exists for: the archive extracted into a fresh folder
// under the temporary folder, the setup program started there and awaited,
// and the folder removed again.

namespace vzn {

struct Installation;

// The outcome is in the installation's runState.resultCode. Nothing is extracted when the
// authenticity step fails. A folder that cannot be made private (already
// there, or not creatable) ends the run with RESULT_ACCESS_DENIED before
// anything is written, and is left alone. After a failed or cancelled
// extraction what was written is removed as well.
void InstallationRun(Installation& installation);

}  // namespace vzn
