#pragma once
// POSIX only. Ctrl-C, a termination request and a hang-up must end the
// installer the way its Cancel does, with the extraction folder removed, not
// kill it; while the setup program runs they are its to answer.
#include <csignal>
#include <cstdint>

namespace vzn {

// From now on SIGINT, SIGTERM and SIGHUP only set *flag to 1 and are passed
// on to the process named by ForwardInterruptsTo. Blocking calls that they
// interrupt are not resumed, so waits and prompts notice at once.
void SetFlagOnInterrupt(volatile std::sig_atomic_t* flag);

// The process that receives the interrupts from now on; 0: none. A signal
// that the kernel sent (the terminal signals its whole foreground group) has
// reached that process by itself and is not sent a second time.
void ForwardInterruptsTo(intptr_t processId);

// The signals above, for holding them back around a fork.
void InterruptSignals(sigset_t* signals);

}  // namespace vzn
