#pragma once
// POSIX only. Ctrl-C and a termination request must end the installer the
// way its Cancel does, with the extraction folder removed, not kill it.
#include <csignal>

namespace vzn {

// From now on SIGINT and SIGTERM only set *flag to 1. Blocking calls that
// they interrupt are not resumed, so waits and prompts notice at once.
void SetFlagOnInterrupt(volatile std::sig_atomic_t* flag);

}  // namespace vzn
