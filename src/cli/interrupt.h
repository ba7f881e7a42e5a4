#pragma once
// Ctrl-C and a termination request during a long command: the engine is told
// to stop at its next callback, so the entry in hand ends without a partial
// file and the command ends with the stop code instead of being killed.
namespace vzn::cli {

// From now on an interrupt only marks the command as interrupted.
void StopOnInterrupt();
bool Interrupted();

}  // namespace vzn::cli
