#pragma once
// The program's entry, after the platform's start-up.

namespace vzn {

// Stores the instance and the program's own path, then RunInstaller. The
// command line and the show state are not read. Returns the exit code.
int ProgramMain(void* instance);

// The run of the installer in runState.ownPath: the payload, then the
// silent run or the window run. Returns the exit code: a start-up failure's
// own code, else the run's (after its final message in a window run).
int RunInstaller();

}  // namespace vzn
