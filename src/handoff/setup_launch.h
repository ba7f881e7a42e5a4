#pragma once
// Starting the setup program from the extraction folder.
#include "sys/program_start.h"
#include "sys/result_code.h"

namespace vzn {

// Starts folder\program with parameters; the caller has made folder the
// current folder, which the program inherits. ownerWindow: the main window,
// or null. started keeps the process (release it with ReleaseProcess).
// RESULT_SETUP_NOT_STARTED when it cannot start.
ResultCode LaunchSetupProgram(const char* folder, const char* program, const char* parameters,
                              void* ownerWindow, StartedProcess& started);

}  // namespace vzn
