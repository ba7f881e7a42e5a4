#pragma once
// One record of a header walk with its own name buffer; the comment that a
// step reads is released with the next step or with the record.
#include "archive/archive_reader.h"
#include "archive/entry_record.h"
#include "fs/file.h"

namespace vzn {

class EntryStep {
 public:
  EntryStep() : record{}, name{} { record.name = name; }
  ~EntryStep() { ReleaseEntryComment(record); }
  EntryStep(const EntryStep&) = delete;
  EntryStep& operator=(const EntryStep&) = delete;

  // The cleared record for the next ReadNextHeader.
  EntryRecord& Next() {
    ReleaseEntryComment(record);
    record = EntryRecord{};
    record.name = name;
    name[0] = '\0';
    return record;
  }

  EntryRecord record;

 private:
  char name[PATH_BUFFER_SIZE];
};

}  // namespace vzn
