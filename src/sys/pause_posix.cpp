#include <ctime>

#include "sys/pause.h"

namespace vzn {

// An interrupted pause is not resumed: the signal may be the user stopping.
void PauseMilliseconds(uint32_t milliseconds) {
  const timespec span = {static_cast<time_t>(milliseconds / 1000),
                         static_cast<long>(milliseconds % 1000) * 1000000L};
  nanosleep(&span, nullptr);
}

}  // namespace vzn
