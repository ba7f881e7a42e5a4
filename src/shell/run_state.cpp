/*
 * Clears the run's members one by one, not the struct as a whole, because the open file, the path
 * and the window must survive.
 */
#include "shell/run_state.h"

namespace vzn {

void ResetRunState(RunState& runState) {
  runState.abortRequested = 0;
  runState.overwriteAll = 0;
  runState.extractionStarted = 0;
  runState.resultCode = 0;
  runState.startPromptPending = 0;
  runState.autoCheckAtStart = 0;
  runState.authenticityChecked = 0;
  runState.directoryPasswordKnown = 0;
  runState.setupParameters[0] = '\0';
  runState.currentEntryName[0] = '\0';
  runState.setupExitStatus = 0;
}

}  // namespace vzn
