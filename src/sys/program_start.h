#pragma once
// Starting the setup program and keeping hold of the process it became.
#include <cstdint>

namespace vzn {

struct StartedProcess {
  intptr_t id;  // the process handle on Windows, the process id on POSIX; 0: none known
  bool ended;
  int32_t exitStatus;  // once ended: its exit code (POSIX: 128 + the signal that ended it)
};

// path: the program in the engine's '\' form; it runs in the current folder.
// Windows hands path and parameters to the shell's launcher with the verb
// "open" (ownerWindow owns its messages); the shell may pass the file to a
// program that already runs, and then no process is known. POSIX marks a
// regular file executable for its owner, splits parameters into words as a
// shell would (sys/shell_words.h) and runs the file itself; the installer's
// interrupts are passed on to it until it has ended (sys/interrupt_posix.h).
// False when the program could not be started.
bool StartProgram(const char* path, const char* parameters, void* ownerWindow,
                  StartedProcess& started);

// True once the started process has ended; false while it runs or when no
// process is known.
bool HasProcessEnded(StartedProcess& started);

// Waits at most milliseconds for the started process to end, returning as
// soon as it has (or a signal arrives); without a known process it only
// pauses. True once it has ended.
bool WaitForProcessEnd(StartedProcess& started, uint32_t milliseconds);

// After the run was stopped while the process ran. POSIX has passed the
// stop on to it as a signal and waits until it has ended, so that its folder
// can be removed; Windows leaves it running, as the user chose to abandon
// it. True when it has ended.
bool SettleStoppedProcess(StartedProcess& started);

// Lets go of the process (it may go on running).
void ReleaseProcess(StartedProcess& started);

}  // namespace vzn
