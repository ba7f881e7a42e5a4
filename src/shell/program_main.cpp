#include "shell/program_main.h"

#include "shell/final_message.h"
#include "shell/installation.h"
#include "shell/installation_run.h"
#include "shell/main_window.h"
#include "shell/payload_locator.h"
#include "sys/environment.h"

namespace vzn {

int ProgramMain(void* instance, const ProgramStart& start) {
  // Static: the interrupt handlers keep the stop flag's address until the
  // process ends, and the run's buffers stay off the stack.
  static Installation installation;
  RunState& runState = installation.runState;
  installation.signatureRequired = start.signatureRequired;
  if (start.connectStopFlag != nullptr) start.connectStopFlag(&runState.abortRequested);
  runState.moduleInstance = instance;
  runState.ownPath[0] = '\0';
  GetModulePath(runState.ownPath, sizeof runState.ownPath);
  return RunInstaller(installation);
}

namespace {

// A successful run ends with 0, or with the setup's exit status when the
// payload asks for it.
int SuccessExitCode(const Installation& installation) {
  return (installation.sfxSettings.reservedC & PASS_SETUP_EXIT_CODE) != 0 ? installation.runState.setupExitStatus
                                                                          : 0;
}

}  // namespace

int RunInstaller(Installation& installation) {
  RunState& runState = installation.runState;
  const int located = LocatePayload(installation);
  if (located != 0) return located;
  installation.cleanupStatus.status = 0;
  runState.waitingForSetup = 0;
  const bool silent = installation.sfxSettings.silent > 0;
  if (installation.frontEnd == nullptr) installation.frontEnd = &ChooseFrontEnd(silent);
  if (silent) {
    InstallationRun(installation);
    return runState.resultCode != 0 ? ExitCodeFor(runState.resultCode) : SuccessExitCode(installation);
  }
  ShowMainWindow(installation);
  return runState.resultCode != 0 ? ShowFinalMessage(installation) : SuccessExitCode(installation);
}

}  // namespace vzn
