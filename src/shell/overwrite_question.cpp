/*
 * Builds the texts of the overwrite question and returns the front end's answer. Each of the two
 * files goes through the same formatting, which fills numbered inserts into a language entry, so
 * both descriptions have the same form and differ only in their values.
 */
#include "shell/overwrite_question.h"

#include <cstdio>

#include "shell/message_inserts.h"
#include "sys/date_format.h"

namespace vzn {

namespace {

constexpr uint32_t KILOBYTE = 1024;
constexpr size_t DATE_TEXT_SIZE = 100;  // at most 99 characters each

}  // namespace

// The capacity is not passed: out must have room for FILE_DETAILS_SIZE characters, the terminator
// included.
void FormatFileDetails(const LanguageTable& table, const FindData& file, char* out) {
  char date[DATE_TEXT_SIZE];
  char time[DATE_TEXT_SIZE];
  char number[16];
  FormatLocalDate(file.lastWriteTime, date, sizeof date);
  FormatLocalTime(file.lastWriteTime, true, time, sizeof time);
  // One flag picks both the number and the entry, so that value and unit agree: 1023 is shown as
  // 1023 by the bytes entry, 1536 as 1 by the kilobytes entry.
  const bool inBytes = file.sizeLow < KILOBYTE;
  std::snprintf(number, sizeof number, "%u",
                static_cast<unsigned>(inBytes ? file.sizeLow : file.sizeLow / KILOBYTE));
  // The order is fixed by the entries, which name the date %1, the time %2 and the size %3.
  const char* const inserts[] = {date, time, number};
  FormatInserts(out, FILE_DETAILS_SIZE,
                LanguageText(table, inBytes ? TEXT_FILE_DETAILS_BYTES : TEXT_FILE_DETAILS_KB), inserts, 3);
}

int AskOverwriteQuestion(const LanguageTable& table, FrontEnd& frontEnd, const FindData& existing,
                         const FindData& incoming) {
  char headline[FILE_DETAILS_SIZE];
  char existingDetails[FILE_DETAILS_SIZE];
  char newDetails[FILE_DETAILS_SIZE];
  const char* const name[] = {existing.fileName};
  FormatInserts(headline, sizeof headline, LanguageText(table, TEXT_OVERWRITE_HEADLINE), name, 1);
  FormatFileDetails(table, existing, existingDetails);
  FormatFileDetails(table, incoming, newDetails);
  // The question holds pointers to the three buffers above, which end with this function, so they
  // are good only during the AskOverwrite call.
  const OverwriteQuestion question = {LanguageText(table, TEXT_OVERWRITE_TITLE),
                                      headline,
                                      LanguageText(table, TEXT_OVERWRITE_EXISTING),
                                      existingDetails,
                                      LanguageText(table, TEXT_OVERWRITE_NEW),
                                      newDetails,
                                      existing.fileName,
                                      LanguageText(table, TEXT_OK),
                                      LanguageText(table, TEXT_OVERWRITE_ALL),
                                      LanguageText(table, TEXT_NO),
                                      LanguageText(table, TEXT_CANCEL)};
  return frontEnd.AskOverwrite(question);
}

}  // namespace vzn
