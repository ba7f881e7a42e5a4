#pragma once
// The shell's three operations on the archive inside the program's own file
// (runState.ownPath). Each opens the installation's archive object and
// closes it again.
#include "sys/result_code.h"

namespace vzn {

struct Installation;

// Hands the shell's callbacks (shell/engine_callbacks.h) to the archive
// object, with the installation as every slot's user value.
void InstallCallbacks(Installation& installation);

// The listing pass that checks the archive's signature. A verified signature
// is shown (not in silent runs) and the step is not repeated; an archive
// without one passes with 0, unless a signature is required (9008, as for a
// signed archive whose block is missing). The pass's code is also the run's
// resultCode.
ResultCode AuthenticityStep(Installation& installation);

// Every entry into folder, with the stored folder paths; the disk-full
// result, with nothing written, when the entries cannot fit there.
ResultCode ExtractAll(Installation& installation, const char* folder);

}  // namespace vzn
