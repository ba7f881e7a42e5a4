/*
 * Records an interrupt in one flag, of a type that signal handlers may write.
 */
#include "cli/interrupt.h"

#include "sys/interrupt_posix.h"

namespace vzn::cli {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

}  // namespace

void StopOnInterrupt() { SetFlagOnInterrupt(&gInterrupted); }

bool Interrupted() { return gInterrupted != 0; }

}  // namespace vzn::cli
