#pragma once
// The shell's three operations on the archive inside the program's own file
// (runState.ownPath). Each opens the one archive object and closes it again.
#include "sys/result_code.h"

namespace vzn {

// Hands the shell's callbacks (shell/engine_callbacks.h) to the archive object.
void InstallCallbacks();

// Set by a stub built to refuse every payload that its trust anchor has not
// signed (VZN_REQUIRE_SIGNATURE); clear, an unsigned payload runs.
extern bool signatureRequired;

// The listing pass that checks the archive's signature. A verified signature
// is shown (not in silent runs) and the step is not repeated; an archive
// without one passes with 0, unless a signature is required (9008, as for a
// signed archive whose block is missing). The pass's code is also the run's
// resultCode.
ResultCode AuthenticityStep();

// Every entry into folder, with the stored folder paths; the disk-full
// result, with nothing written, when the entries cannot fit there.
ResultCode ExtractAll(const char* folder);

}  // namespace vzn
