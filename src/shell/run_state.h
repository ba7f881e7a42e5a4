#pragma once
// The shell's run variables. One thread owns them; the window's handlers,
// which run nested inside the installation run, talk to it only through them.
#include <csignal>
#include <cstdint>

#include "fs/file.h"

namespace vzn {

struct RunState {
  void* moduleInstance;  // loads icons and dialog templates
  char ownPath[PATH_BUFFER_SIZE];
  // The program's own file, opened once by the payload locator and read
  // through this handle to the end of the run: what the signature check saw
  // is what gets extracted, whatever the name comes to hold meanwhile.
  FileHandle ownFile = INVALID_FILE;
  void* mainWindow;      // null in a silent run: prompts then have no owner
  int32_t resultCode;
  volatile std::sig_atomic_t abortRequested;  // also set from a signal handler (POSIX)
  int32_t extractionStarted;
  int32_t waitingForSetup;
  int32_t overwriteAll;
  int32_t startPromptPending;
  int32_t autoCheckAtStart;
  int32_t authenticityChecked;
  int32_t directoryPasswordKnown;
  char setupParameters[PATH_BUFFER_SIZE];
  char currentEntryName[PATH_BUFFER_SIZE];
  int32_t setupExitStatus;  // the started setup program's, once it has been seen to end
};

static_assert(sizeof(std::sig_atomic_t) == sizeof(int32_t), "the run flags are 32-bit values");

// The fresh start of a run once the payload is read: every flag that the run
// sets is cleared. The instance, ownPath, ownFile, mainWindow and waitingForSetup
// belong to the program's entry and stay.
void ResetRunState(RunState& runState);

}  // namespace vzn
