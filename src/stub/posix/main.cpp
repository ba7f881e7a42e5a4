#include "shell/program_main.h"
#include "shell/run_driver.h"
#include "shell/run_state.h"
#include "sys/interrupt_posix.h"

// Ctrl-C and a termination request stop the run like Cancel, so that the
// extraction folder is removed on the way out.
int main() {
  vzn::signatureRequired = VZN_STUB_REQUIRES_SIGNATURE != 0;
  vzn::SetFlagOnInterrupt(&vzn::runState.abortRequested);
  return vzn::ProgramMain(nullptr);
}
