/*
 * Suspends the calling thread through Sleep; zero merely yields its time slice.
 */
#include <windows.h>

#include "sys/pause.h"

namespace vzn {

void PauseMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace vzn
