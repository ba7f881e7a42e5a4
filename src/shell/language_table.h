#pragma once
// The 74 texts that the program shows, in the language that the installer's
// builder chose. Loaded once from the payload's profile text; read-only after.

namespace vzn {

constexpr int LANGUAGE_ENTRY_COUNT = 74;

// Entries that the program shows; the others must be present but are unused.
enum LanguageEntry {
  TEXT_OK = 0,
  TEXT_YES = 1,
  TEXT_NO = 2,
  TEXT_CANCEL = 3,
  TEXT_INSTALL = 5,
  TEXT_INFO_BUTTON = 7,
  TEXT_OVERWRITE_TITLE = 16,
  TEXT_OVERWRITE_HEADLINE = 17,        // %1 existing file's name
  TEXT_OVERWRITE_EXISTING = 18,
  TEXT_OVERWRITE_NEW = 19,
  TEXT_FILE_DETAILS_BYTES = 20,        // %1 date, %2 time, %3 size
  TEXT_FILE_DETAILS_KB = 21,           // %1 date, %2 time, %3 size / 1024
  TEXT_OVERWRITE_ALL = 22,
  TEXT_PASSWORD_TITLE = 23,
  TEXT_FILE_PASSWORD = 24,             // %s entry's file name
  TEXT_DIRECTORY_PASSWORD = 25,        // %s archive's file name
  TEXT_PASSWORD_LABEL = 26,
  TEXT_NEW_VOLUME_TITLE = 27,
  TEXT_NEW_VOLUME = 28,                // %u volume number, %s folder
  TEXT_SIGNATURE = 34,                 // %s program, %s date, %s time, %s signer
  TEXT_CHECKSUM_ERROR = 35,
  TEXT_ACCESS_DENIED = 36,
  TEXT_NOT_AN_ARCHIVE = 37,
  TEXT_OUT_OF_MEMORY = 38,
  TEXT_INVALID_DATA = 39,
  TEXT_PASSWORD_PROTECTED = 40,
  TEXT_DISK_FULL = 41,
  TEXT_STOPPED = 42,
  TEXT_SETUP_NOT_STARTED = 43,         // %s setup program's file name
  TEXT_OTHER_ERROR = 44,               // %u code, %s program's file name
  TEXT_PROMPT_CAPTION = 45,
  TEXT_ABOUT = 47,
  TEXT_INFORMATION = 50,
  TEXT_MAIN_TITLE = 52,                // %s program's file name
  TEXT_SIGNATURE_TITLE = 53,
  TEXT_CONFIRM_CANCEL = 54,
};

// Entry i holds the value of key i of the "data" section after the escape
// processing; every string has its own block of exactly its size, which the
// table owns.
struct LanguageTable {
  char* entries[LANGUAGE_ENTRY_COUNT] = {};

  LanguageTable() = default;
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;
  ~LanguageTable();
};

// Replaces what table held. True when all 74 entries and the language name
// are present and non-empty and the signature text takes exactly four texts;
// strings of a failed load stay until the next load or the table's end.
bool LoadLanguageTable(LanguageTable& table, const char* fileName);

// The entry's text; empty before the table is loaded.
const char* LanguageText(const LanguageTable& table, int index);

}  // namespace vzn
