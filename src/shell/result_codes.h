#pragma once
// The run's result codes, their final messages and the process exit codes.
#include <cstdint>

namespace vzn {

using ResultCode = int32_t;  // 0 for success

constexpr ResultCode RESULT_SUCCESS = 0;
constexpr ResultCode RESULT_ACCESS_DENIED = 5;
constexpr ResultCode RESULT_OUT_OF_MEMORY = 8;
constexpr ResultCode RESULT_DISK_FULL = 101;
constexpr ResultCode RESULT_SETUP_NOT_STARTED = 106;
constexpr ResultCode RESULT_STOPPED = 2926;

// Start-up failures: reported with a built-in text and used as exit codes
// as they are.
constexpr int STARTUP_NO_PAYLOAD = -1;
constexpr int STARTUP_NO_LANGUAGE = -2;
constexpr int STARTUP_NO_TEMP_ACCESS = 5;
constexpr int STARTUP_NO_MEMORY = 7;

constexpr int FINAL_MESSAGE_SIZE = 2048;  // at most 2047 characters

int ExitCodeFor(ResultCode code);

// The final message of runState.resultCode from the language table (none in
// a silent run); returns ExitCodeFor(resultCode).
int ShowFinalMessage();

// The message of a start-up failure; it comes before the language table and
// the settings exist, so its texts are built in and it always shows.
// Returns code.
int ReportStartupFailure(int code);

}  // namespace vzn
