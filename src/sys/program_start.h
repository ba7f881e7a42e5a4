#pragma once
// Starting the setup program and keeping hold of the process it became.
#include <cstdint>

namespace vzn {

struct StartedProcess {
  intptr_t id;  // the process handle on Windows, the process id on POSIX; 0: none known
  bool ended;
};

// path: the program in the engine's '\' form; it runs in the current folder.
// Windows hands path and parameters to the shell's launcher with the verb
// "open" (ownerWindow owns its messages); the shell may pass the file to a
// program that already runs, and then no process is known. POSIX marks a
// regular file executable for its owner, splits parameters into words as a
// shell would (sys/shell_words.h) and runs the file itself. False when the
// program could not be started.
bool StartProgram(const char* path, const char* parameters, void* ownerWindow,
                  StartedProcess& started);

// True once the started process has ended; false while it runs or when no
// process is known.
bool HasProcessEnded(StartedProcess& started);

// Waits at most milliseconds for the started process to end, returning as
// soon as it has (or a signal arrives); without a known process it only
// pauses. True once it has ended.
bool WaitForProcessEnd(StartedProcess& started, uint32_t milliseconds);

// Lets go of the process (it may go on running).
void ReleaseProcess(StartedProcess& started);

}  // namespace vzn
