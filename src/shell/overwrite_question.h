#pragma once
// The question about a file that the extraction would replace, with the
// size and date of the file that is there and of the one that comes.
#include "fs/file_info.h"
#include "shell/language_table.h"
#include "ui/front_end.h"

namespace vzn {

constexpr int FILE_DETAILS_SIZE = PATH_BUFFER_SIZE;

// The size and last write time of file, by the bytes entry below 1024 bytes
// and by the kilobytes entry (whole KB, rounded down) from then on. Only the
// low 32 bits of the size count, as the question has always shown them.
void FormatFileDetails(const LanguageTable& table, const FindData& file, char* out);

// An OVERWRITE_CHOICE_* from the front end.
int AskOverwriteQuestion(const LanguageTable& table, FrontEnd& frontEnd, const FindData& existing,
                         const FindData& incoming);

}  // namespace vzn
