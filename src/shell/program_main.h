#pragma once
// The program's entry, after the platform's start-up.
#include <csignal>

namespace vzn {

struct Installation;

// What the stub's entry point brings to the run.
struct ProgramStart {
  // A stub built to refuse every payload that its trust anchor has not
  // signed (VZN_REQUIRE_SIGNATURE).
  bool signatureRequired;
  // Given the run's stop flag before the run begins, to connect the
  // platform's stop requests to it (POSIX: the interrupts); null for none.
  void (*connectStopFlag)(volatile std::sig_atomic_t* flag);
};

// Makes the installation, stores the instance and the program's own path,
// then RunInstaller. The command line and the show state are not read.
// Returns the exit code.
int ProgramMain(void* instance, const ProgramStart& start);

// The run of the installer in the installation's runState.ownPath: the
// payload, then the silent run or the window run. A front end already in
// place is kept (tests put their own), else the settings choose it. Returns
// the exit code: a start-up failure's own code, else the run's (after its
// final message in a window run).
int RunInstaller(Installation& installation);

}  // namespace vzn
