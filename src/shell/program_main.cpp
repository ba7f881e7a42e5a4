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

int RunInstaller() {
  const int located = LocatePayload();
  if (located != 0) return located;
  cleanupStatus.status = 0;
  runState.waitingForSetup = 0;
  const bool silent = sfxSettings.silent > 0;
  ChooseFrontEnd(silent);
  if (silent) {
    InstallationRun();
    return ExitCodeFor(runState.resultCode);
  }
  ShowMainWindow();
  return runState.resultCode != 0 ? ShowFinalMessage() : 0;
}

}  // namespace vzn
