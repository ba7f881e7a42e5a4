#include "shell/program_main.h"

#include "handoff/folder_cleanup.h"
#include "shell/final_message.h"
#include "shell/installation_run.h"
#include "shell/main_window.h"
#include "shell/payload_locator.h"
#include "shell/run_state.h"
#include "shell/sfx_settings.h"
#include "sys/environment.h"
#include "ui/front_end.h"

namespace vzn {

int ProgramMain(void* instance) {
  runState.moduleInstance = instance;
  runState.ownPath[0] = '\0';
  GetModulePath(runState.ownPath, sizeof runState.ownPath);
  return RunInstaller();
}

namespace {

// A successful run ends with 0, or with the setup's exit status when the
// payload asks for it.
int SuccessExitCode() {
  return (sfxSettings.reservedC & PASS_SETUP_EXIT_CODE) != 0 ? runState.setupExitStatus : 0;
}

}  // namespace

int RunInstaller() {
  const int located = LocatePayload();
  if (located != 0) return located;
  cleanupStatus.status = 0;
  runState.waitingForSetup = 0;
  const bool silent = sfxSettings.silent > 0;
  ChooseFrontEnd(silent);
  if (silent) {
    InstallationRun();
    return runState.resultCode != 0 ? ExitCodeFor(runState.resultCode) : SuccessExitCode();
  }
  ShowMainWindow();
  return runState.resultCode != 0 ? ShowFinalMessage() : SuccessExitCode();
}

}  // namespace vzn
