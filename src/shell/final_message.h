#pragma once
// The installer's last word: the final message of the run's result code, and
// the message of a start-up failure.
#include "sys/result_code.h"

namespace vzn {

struct Installation;

// Start-up failures: reported with a built-in text and used as exit codes
// as they are.
constexpr int STARTUP_NO_PAYLOAD = -1;
constexpr int STARTUP_NO_LANGUAGE = -2;
constexpr int STARTUP_NO_TEMP_ACCESS = 5;
constexpr int STARTUP_NO_MEMORY = 7;

constexpr int FINAL_MESSAGE_SIZE = 2048;  // at most 2047 characters

// The final message of the run's resultCode from the language table (none
// in a silent run); returns ExitCodeFor(resultCode).
int ShowFinalMessage(const Installation& installation);

// The message of a start-up failure; it comes before the language table and
// the settings exist, so its texts are built in and it always shows.
// Returns code.
int ReportStartupFailure(int code);

}  // namespace vzn
