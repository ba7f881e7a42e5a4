#pragma once
// Giving the processor away while the installer waits for another program.
#include <cstdint>

namespace vzn {

// Returns after about milliseconds, or earlier when a signal arrives.
void PauseMilliseconds(uint32_t milliseconds);

}  // namespace vzn
