#include <windows.h>

#include "cli/interrupt.h"

namespace vzn::cli {
namespace {

volatile LONG gInterrupted = 0;

// Runs on a thread of its own: only the flag is touched. Closing the console
// gives the process a few seconds, which is enough for the entry in hand.
BOOL WINAPI MarkInterrupted(DWORD) {
  InterlockedExchange(&gInterrupted, 1);
  return TRUE;
}

}  // namespace

void StopOnInterrupt() { SetConsoleCtrlHandler(MarkInterrupted, TRUE); }

bool Interrupted() { return InterlockedCompareExchange(&gInterrupted, 0, 0) != 0; }

}  // namespace vzn::cli
