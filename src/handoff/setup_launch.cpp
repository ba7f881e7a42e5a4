/*
 * Joins the setup program's path and starts it; a path that does not fit and a failed start give
 * the same result.
 */
#include "handoff/setup_launch.h"

#include "fs/file.h"
#include "handoff/path_join.h"

namespace vzn {

ResultCode LaunchSetupProgram(const char* folder, const char* program, const char* parameters,
                              void* ownerWindow, StartedProcess& started) {
  // Cleared first, so a failed join leaves no earlier process in started.
  started = StartedProcess{};
  char command[PATH_BUFFER_SIZE];
  if (!JoinPath(folder, program, command, sizeof command) ||
      !StartProgram(command, parameters, ownerWindow, started))
    return RESULT_SETUP_NOT_STARTED;
  return RESULT_SUCCESS;
}

}  // namespace vzn
