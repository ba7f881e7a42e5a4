#pragma once
// The run log that extract and test runs keep on request: one record for the
// run, then one for each entry reported.
#include <cstdint>

#include "archive/archive_records.h"

namespace vzn {

constexpr int32_t LOG_RECORD_RUN = 0;
constexpr int32_t LOG_RECORD_ENTRY = 1;
// At this level only the run is recorded; above LOG_LEVEL_UNTIMED entry
// records carry their start and end times.
constexpr int32_t LOG_LEVEL_RUN_ONLY = 1;
constexpr int32_t LOG_LEVEL_UNTIMED = 2;

// A log holding its run record, started now; null when memory runs out.
RunLog* StartLog(int32_t operation, int32_t level, const char* archivePath);
// The next entry's start time, for timed levels.
void NoteEntryStart(RunLog& log);
// A record that cannot be allocated is dropped.
void LogEntry(RunLog& log, const char* path, int32_t result);
void FinishLog(RunLog& log, int32_t result);
// Releases the log with its records; null is accepted.
void ReleaseLog(RunLog* log);

}  // namespace vzn
