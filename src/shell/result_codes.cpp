/*
 * Turns a run's result code into what the user reads and what the process returns.
 * ShowFinalMessage composes a text from the language table, passes it to ShowShellMessage and maps
 * the same code with ExitCodeFor, so the table must be loaded by then. ReportStartupFailure stays
 * clear of all that: it needs only the texts built in here and returns its code unmapped.
 */
#include "shell/result_codes.h"

#include <cstdio>

#include "fs/path.h"
#include "shell/entry_format.h"
#include "shell/language_table.h"
#include "shell/run_state.h"
#include "shell/sfx_settings.h"
#include "shell/shell_message.h"
#include "ui/message_box.h"

namespace vzn {

namespace {

struct FixedMessage {
  ResultCode code;
  int entry;
};

// Message and exit code are chosen separately: 9961 has a text here but leaves through the default
// of ExitCodeFor as 8, while 9960 exits with 4 and gets the general text with its number.
constexpr FixedMessage FIXED_MESSAGES[] = {
    {RESULT_ACCESS_DENIED, TEXT_ACCESS_DENIED}, {RESULT_OUT_OF_MEMORY, TEXT_OUT_OF_MEMORY},
    {RESULT_DISK_FULL, TEXT_DISK_FULL},         {RESULT_STOPPED, TEXT_STOPPED},
    {9961, TEXT_PASSWORD_PROTECTED},            {9962, TEXT_CHECKSUM_ERROR},
    {9964, TEXT_INVALID_DATA},                  {9965, TEXT_NOT_AN_ARCHIVE},
    {9966, TEXT_NOT_AN_ARCHIVE},                {9968, TEXT_NOT_AN_ARCHIVE},
    {9970, TEXT_NOT_AN_ARCHIVE},                {9977, TEXT_NOT_AN_ARCHIVE},
};

// The built-in texts are in the ANSI code page: 1252 on Windows, UTF-8 elsewhere.
#ifdef _WIN32
#define VZN_FUER "f\xFCr"
#else
// The r is no hex digit, so it ends the escape before it.
#define VZN_FUER "f\xC3\xBCr"
#endif

struct StartupMessage {
  int code;
  const char* text;
};

constexpr StartupMessage STARTUP_MESSAGES[] = {
    {STARTUP_NO_PAYLOAD, "Kann Metadaten nicht finden.\n\nCould not locate meta data."},
    {STARTUP_NO_LANGUAGE, "Kann Metadaten " VZN_FUER " Spracheinstellungen nicht finden.\n\n"
                          "Could not locate meta data for language settings."},
    {STARTUP_NO_TEMP_ACCESS, "Der Zugriff auf den Temp-Ordner wurde verweigert.\n\n"
                             "Could not access temp directory."},
    {STARTUP_NO_MEMORY, "Zuwenig Speicher.\n\nInsufficient memory."},
};

#undef VZN_FUER

void ComposeFinalMessage(ResultCode code, char* text, size_t capacity) {
  for (const FixedMessage& message : FIXED_MESSAGES) {
    if (message.code == code) {
      std::snprintf(text, capacity, "%s", LanguageText(message.entry));  // shown as it stands
      return;
    }
  }
  if (code == RESULT_SETUP_NOT_STARTED) {
    FormatEntry(text, capacity, LanguageText(TEXT_SETUP_NOT_STARTED), "s",
                FileNamePart(sfxSettings.setupProgram));
    return;
  }
  // The letters follow the arguments: u for the code, s for the name. The cast passes a negative
  // code as its unsigned value, -1 as 4294967295.
  FormatEntry(text, capacity, LanguageText(TEXT_OTHER_ERROR), "us", static_cast<uint32_t>(code),
              FileNamePart(runState.ownPath));
}

}  // namespace

// Start-up codes must not come through here: STARTUP_NO_MEMORY is 7 and would turn into 8, whereas
// RESULT_OUT_OF_MEMORY is 8 and turns into 7.
int ExitCodeFor(ResultCode code) {
  switch (code) {
    case 0:
      return 0;
    case 8:
      return 7;
    case 101:
      return 6;
    case 2926:
      return 9;
    case 9960: case 9962: case 9964:
      return 4;
    case 10000:
      return 3;
    case 2: case 3: case 4: case 5: case 6: case 15: case 18: case 100: case 103: case 104:
    case 105: case 150: case 151: case 152: case 156: case 157: case 158: case 160: case 161:
      return 5;  // the platform's own error numbers, passed on by file operations
    default:
      return 8;
  }
}

int ShowFinalMessage() {
  char text[FINAL_MESSAGE_SIZE];
  ComposeFinalMessage(runState.resultCode, text, sizeof text);
  ShowShellMessage(text, nullptr);
  return ExitCodeFor(runState.resultCode);
}

// A code without an entry shows nothing and is still returned.
int ReportStartupFailure(int code) {
  for (const StartupMessage& message : STARTUP_MESSAGES)
    if (message.code == code) ShowMessageBox(message.text, "Error");
  return code;
}

}  // namespace vzn
