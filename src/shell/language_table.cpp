#include "shell/language_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/profile.h"

namespace vzn {

namespace {

constexpr size_t PROFILE_VALUE_SIZE = 2048;  // values are cut to 2047 characters

void ReleaseEntries(LanguageTable& table) {
  for (char*& entry : table.entries) {
    std::free(entry);
    entry = nullptr;
  }
}

// In place, left to right: "\n" becomes CR LF, "\t" a tab; any other
// backslash is an ordinary character. The text never grows.
void ApplyEscapes(char* text) {
  char* write = text;
  for (const char* read = text; *read != '\0'; ++read) {
    if (read[0] == '\\' && read[1] == 'n') {
      *write++ = '\r';
      *write++ = '\n';
      ++read;
    } else if (read[0] == '\\' && read[1] == 't') {
      *write++ = '\t';
      ++read;
    } else {
      *write++ = *read;
    }
  }
  *write = '\0';
}

// Counts "%s" wherever it stands, a doubled percent sign's included.
int CountTextInserts(const char* text) {
  int count = 0;
  for (const char* p = std::strstr(text, "%s"); p != nullptr; p = std::strstr(p + 2, "%s")) ++count;
  return count;
}

char* LoadEntry(int index, const char* fileName) {
  char key[12];
  std::snprintf(key, sizeof key, "%d", index);
  char value[PROFILE_VALUE_SIZE];
  ReadProfileString("data", key, value, sizeof value, fileName);
  const size_t length = std::strlen(value);
  if (length == 0) return nullptr;
  char* entry = static_cast<char*>(std::malloc(length + 1));
  if (entry == nullptr) return nullptr;
  std::memcpy(entry, value, length + 1);
  ApplyEscapes(entry);
  return entry;
}

}  // namespace

// The text comes from the payload: every value is checked for presence, and
// the signature text, later formatted with four texts, for its inserts.
bool LoadLanguageTable(LanguageTable& table, const char* fileName) {
  ReleaseEntries(table);
  char name[PROFILE_VALUE_SIZE];
  ReadProfileString("description", "0", name, sizeof name, fileName);
  if (name[0] == '\0') return false;
  for (int i = 0; i < LANGUAGE_ENTRY_COUNT; ++i) {
    table.entries[i] = LoadEntry(i, fileName);
    if (table.entries[i] == nullptr) return false;
  }
  return CountTextInserts(table.entries[TEXT_SIGNATURE]) == 4;
}

const char* LanguageText(const LanguageTable& table, int index) {
  if (index < 0 || index >= LANGUAGE_ENTRY_COUNT || table.entries[index] == nullptr) return "";
  return table.entries[index];
}

LanguageTable::~LanguageTable() { ReleaseEntries(*this); }

}  // namespace vzn
