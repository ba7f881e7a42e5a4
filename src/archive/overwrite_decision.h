#pragma once
// Whether an entry replaces a file that is already there: by age, or by
// asking the caller.
#include "archive/archive_records.h"
#include "archive/entry_record.h"
#include "archive/extract_callbacks.h"

namespace vzn {

// onOverwrite answers.
constexpr int OVERWRITE_ANSWER_REPLACE = 0;
constexpr int OVERWRITE_ANSWER_SKIP = 1;
constexpr int OVERWRITE_ANSWER_STOP = 2;
constexpr int OVERWRITE_ANSWER_RENAME = 3;

// For the overwrite modes that go by age: whether the entry is newer than
// what is at path, or, with nothing there, whether missing files extract.
bool NewerThanExisting(const EntryRecord& record, const char* path, const ExtractOptions& options);
// One of the answers; on OVERWRITE_ANSWER_RENAME path (a PATH_BUFFER_SIZE
// buffer) holds the new name.
int AskOverwrite(const EntryRecord& record, char* path, const ExtractOptions& options,
                 const ExtractCallbacks& callbacks);

}  // namespace vzn
