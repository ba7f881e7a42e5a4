#pragma once
// Waiting until the setup program has appeared and ended again.
#include <cstdint>

#include "sys/program_start.h"

namespace vzn {

// What the front end does while the installer waits: the window pumps its
// messages (so that Cancel can set abortRequested) and steps aside once the
// setup runs; a console front end has nothing to do.
class SetupWaitHooks {
 public:
  virtual void PumpMessages() = 0;
  virtual void HideProgressAndMinimise() = 0;
  // Asked after each pump: true once the user has asked to stop.
  virtual bool StopRequested() = 0;

 protected:
  ~SetupWaitHooks() = default;
};

enum class SetupWaitEnd { OVER, STOPPED };

// Waits for a process running folder\watchName to appear and then to end.
// started: the process that LaunchSetupProgram started, or null when none is
// known; once it has ended while no watched process runs, the wait is over.
// Sets waitingForSetup to 1, and back to 0 when the wait is over; a stop
// request ends it with STOPPED and leaves the flag at 1, as the setup may
// still run.
SetupWaitEnd WaitForSetup(const char* watchName, const char* folder, StartedProcess* started,
                          SetupWaitHooks& hooks, int32_t& waitingForSetup);

}  // namespace vzn
