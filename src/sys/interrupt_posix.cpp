/*
 * Catches the interrupt signals, sets the caller's flag and, while a process id is set, passes the
 * signal on to that process.
 */
#include "sys/interrupt_posix.h"

#include <sys/types.h>

namespace vzn {

namespace {

static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t), "a process id fits the handler's one store");

const int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t* interruptFlag = nullptr;
// 0 forwards to nobody; kill would take 0 or a negative id for a process group.
volatile std::sig_atomic_t forwardTarget = 0;

// Only what is safe inside a signal handler: one store and kill().
void OnInterrupt(int signal, siginfo_t* info, void*) {
  *interruptFlag = 1;
  const pid_t target = forwardTarget;
  // Ctrl+C at a terminal comes from the kernel and reaches the whole foreground group, so
  // forwarding it could deliver it twice.
  if (target > 0 && info->si_code != SI_KERNEL) kill(target, signal);
}

}  // namespace

void SetFlagOnInterrupt(volatile std::sig_atomic_t* flag) {
  // Set before the handlers are installed, because OnInterrupt writes through it unchecked.
  interruptFlag = flag;
  struct sigaction action = {};
  action.sa_sigaction = &OnInterrupt;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (const int signal : INTERRUPTS) sigaction(signal, &action, nullptr);
}

void ForwardInterruptsTo(intptr_t processId) { forwardTarget = static_cast<std::sig_atomic_t>(processId); }

void InterruptSignals(sigset_t* signals) {
  sigemptyset(signals);
  for (const int signal : INTERRUPTS) sigaddset(signals, signal);
}

}  // namespace vzn
