#include "sys/interrupt_posix.h"

namespace vzn {

namespace {

volatile std::sig_atomic_t* interruptFlag = nullptr;

// Only the one store that is safe inside a signal handler.
void SetInterruptFlag(int) { *interruptFlag = 1; }

}  // namespace

void SetFlagOnInterrupt(volatile std::sig_atomic_t* flag) {
  interruptFlag = flag;
  struct sigaction action = {};
  action.sa_handler = &SetInterruptFlag;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace vzn
