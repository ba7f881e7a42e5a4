#include "shell/installation_run.h"

#include "fs/file.h"
#include "handoff/extraction_folder.h"
#include "handoff/folder_cleanup.h"
#include "handoff/setup_launch.h"
#include "handoff/setup_wait.h"
#include "shell/installation.h"
#include "shell/run_driver.h"
#include "sys/environment.h"
#include "sys/pause.h"
#include "sys/result_code.h"

namespace vzn {

namespace {

class FrontEndWaitHooks final : public SetupWaitHooks {
 public:
  explicit FrontEndWaitHooks(Installation& installation) : installation_(installation) {}
  void PumpMessages() override { installation_.frontEnd->PumpMessages(); }
  void HideProgressAndMinimise() override { installation_.frontEnd->EndProgress(); }
  bool StopRequested() override { return installation_.runState.abortRequested != 0; }

 private:
  Installation& installation_;
};

// A program that has just ended may keep its files in use for a moment after
// its end is signalled (its image is released last), so a failed removal is
// tried again for a short while; not after a stop while the setup still ran.
constexpr int REMOVAL_ATTEMPTS = 10;
constexpr uint32_t REMOVAL_PAUSE = 50;
// How long a run that passes the setup's exit status on awaits the started
// process after the watched one has gone (they differ when the setup hands
// over to another program, which may outlive it).
constexpr uint32_t EXIT_STATUS_GRACE = 2000;

// False when no fresh private folder could be made.
bool PrepareFolder(char* folder) {
  char temporary[PATH_BUFFER_SIZE];
  return GetTempFolder(temporary, sizeof temporary) && CreateExtractionFolder(temporary, folder);
}

// The setup program inherits the extraction folder as its current folder.
void RunSetup(Installation& installation, const char* folder) {
  const SfxSettings& sfxSettings = installation.sfxSettings;
  RunState& runState = installation.runState;
  StartedProcess started = {};
  installation.frontEnd->SetupStarting();
  runState.resultCode = SetCurrentFolder(folder)
                            ? LaunchSetupProgram(folder, sfxSettings.setupProgram,
                                                 runState.setupParameters, runState.mainWindow, started)
                            : RESULT_SETUP_NOT_STARTED;
  if (runState.resultCode != RESULT_SUCCESS) return;
  FrontEndWaitHooks hooks(installation);
  if (WaitForSetup(sfxSettings.watchName, folder, &started, hooks, runState.waitingForSetup) ==
      SetupWaitEnd::STOPPED) {
    RecordFailure(runState.resultCode, RESULT_STOPPED);
    // Where the stop has been passed on to the setup, its end frees the folder.
    if (SettleStoppedProcess(started)) runState.waitingForSetup = 0;
  } else if ((sfxSettings.reservedC & PASS_SETUP_EXIT_CODE) != 0 && !HasProcessEnded(started)) {
    // The watched program is gone; the started one may take a moment longer.
    WaitForProcessEnd(started, EXIT_STATUS_GRACE);
  }
  if (HasProcessEnded(started)) runState.setupExitStatus = started.exitStatus;
  ReleaseProcess(started);
}

void RemoveExtractionFolder(Installation& installation, const char* folder) {
  CleanupStatus& cleanupStatus = installation.cleanupStatus;
  for (int attempt = 1;; ++attempt) {
    cleanupStatus.status = 0;
    if (RemoveFolderTree(folder, "*.*", cleanupStatus) || attempt == REMOVAL_ATTEMPTS ||
        installation.runState.waitingForSetup == 1)
      return;
    PauseMilliseconds(REMOVAL_PAUSE);
  }
}

}  // namespace

void InstallationRun(Installation& installation) {
  RunState& runState = installation.runState;
  runState.resultCode = AuthenticityStep(installation);
  if (runState.resultCode != RESULT_SUCCESS) return;
  if (installation.sfxSettings.silent <= 0) installation.frontEnd->BeginProgress();
  char folder[PATH_BUFFER_SIZE];
  if (!PrepareFolder(folder)) {
    runState.resultCode = RESULT_ACCESS_DENIED;
    return;
  }
  char savedFolder[PATH_BUFFER_SIZE];
  const bool saved = GetCurrentFolder(savedFolder, sizeof savedFolder);
  runState.extractionStarted = 1;
  runState.resultCode = ExtractAll(installation, folder);
  if (runState.resultCode == RESULT_SUCCESS) RunSetup(installation, folder);
  // Ctrl-C reaches the setup program too, whose end may then come first.
  if (runState.abortRequested != 0 && runState.resultCode == RESULT_SUCCESS)
    runState.resultCode = RESULT_STOPPED;
  if (saved) SetCurrentFolder(savedFolder);
  RemoveExtractionFolder(installation, folder);
}

}  // namespace vzn
