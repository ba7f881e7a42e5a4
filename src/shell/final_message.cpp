/*
 * Ends a run, or a start that failed, with a message and an exit code. For a run, the result code
 * picks an entry of the language table, the entry becomes text in a local buffer, and that goes to
 * the shell's message function together with the settings. A start-up failure takes another path:
 * it needs no installation and finds its text by code in a constant table.
 */
#include "shell/final_message.h"

#include <cstdio>

#include "fs/path.h"
#include "shell/entry_format.h"
#include "shell/installation.h"
#include "shell/shell_message.h"
#include "ui/message_box.h"

namespace vzn {

namespace {

// The table names the entries by number; the shell by name.
static_assert(FinalMessageEntryFor(RESULT_CHECKSUM_ERROR) == TEXT_CHECKSUM_ERROR &&
                  FinalMessageEntryFor(RESULT_ACCESS_DENIED) == TEXT_ACCESS_DENIED &&
                  FinalMessageEntryFor(RESULT_NOT_AN_ARCHIVE) == TEXT_NOT_AN_ARCHIVE &&
                  FinalMessageEntryFor(RESULT_OUT_OF_MEMORY) == TEXT_OUT_OF_MEMORY &&
                  FinalMessageEntryFor(RESULT_INVALID_DATA) == TEXT_INVALID_DATA &&
                  FinalMessageEntryFor(RESULT_ENCRYPTED_CHECKSUM_ERROR) == TEXT_PASSWORD_PROTECTED &&
                  FinalMessageEntryFor(RESULT_DISK_FULL) == TEXT_DISK_FULL &&
                  FinalMessageEntryFor(RESULT_STOPPED) == TEXT_STOPPED &&
                  FinalMessageEntryFor(RESULT_SETUP_NOT_STARTED) == TEXT_SETUP_NOT_STARTED,
              "final-message entries of the result-code table");

// The built-in texts are in the ANSI code page: 1252 on Windows, UTF-8 elsewhere.
#ifdef _WIN32
#define VZN_FUER "f\xFCr"
#else
// A hex escape takes in every hex digit that follows it; 'r' is none, so the last escape stops at
// BC.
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

void ComposeFinalMessage(const Installation& installation, char* text, size_t capacity) {
  const LanguageTable& table = installation.languageTable;
  const ResultCode code = installation.runState.resultCode;
  // This code has an entry number of its own, so without the earlier test it would reach the plain
  // copy below and show its %s unfilled.
  if (code == RESULT_SETUP_NOT_STARTED) {
    FormatEntry(text, capacity, LanguageText(table, TEXT_SETUP_NOT_STARTED), "s",
                FileNamePart(installation.sfxSettings.setupProgram));
    return;
  }
  const int entry = FinalMessageEntryFor(code);
  if (entry != FINAL_MESSAGE_GENERAL) {
    std::snprintf(text, capacity, "%s", LanguageText(table, entry));  // shown as it stands
    return;
  }
  // The cast passes the unsigned 32-bit number that kind 'u' stands for. An entry with %s before
  // %u does not match "us" and is shown without either value.
  FormatEntry(text, capacity, LanguageText(table, TEXT_OTHER_ERROR), "us", static_cast<uint32_t>(code),
              FileNamePart(installation.runState.ownPath));
}

}  // namespace

int ShowFinalMessage(const Installation& installation) {
  char text[FINAL_MESSAGE_SIZE];
  ComposeFinalMessage(installation, text, sizeof text);
  ShowShellMessage(installation.sfxSettings, text, nullptr);
  return ExitCodeFor(installation.runState.resultCode);
}

// A code without a row shows nothing but is still returned, so a caller can return the result of
// this call directly.
int ReportStartupFailure(int code) {
  for (const StartupMessage& message : STARTUP_MESSAGES)
    if (message.code == code) ShowMessageBox(message.text, "Error");
  return code;
}

}  // namespace vzn
