/*
 * Builds a list of timed results in memory for one run. StartLog puts the run's own record first,
 * each LogEntry call adds one behind it, and FinishLog goes back to the first to fill in the
 * result and end time. NoteEntryStart leaves a start time in the log that the next LogEntry picks
 * up, so it has to come before it.
 */
#include "archive/run_log.h"

#include <cstdlib>
#include <cstring>

namespace vzn {

static SystemTime Now() {
  SystemTime now{};
  FileTimeToSystemTime(CurrentUtcFileTime(), now);
  return now;
}

static void ReleaseLogRecord(void* item) {
  auto* record = static_cast<LogRecord*>(item);
  std::free(record->text);
  std::free(record);
}

static LogRecord* NewLogRecord(const RunLog& log, int32_t kind, int32_t result, const char* text) {
  auto* record = static_cast<LogRecord*>(std::calloc(1, sizeof(LogRecord)));
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  // Either allocation may have failed alone; free accepts null, so both are given back without
  // asking which.
  if (record == nullptr || copy == nullptr) {
    std::free(record);
    std::free(copy);
    return nullptr;
  }
  std::memcpy(copy, text, length + 1);
  record->kind = kind;
  record->result = result;
  record->level = log.level;
  record->operation = log.operation;
  record->text = copy;
  return record;
}

RunLog* StartLog(int32_t operation, int32_t level, const char* archivePath) {
  auto* log = static_cast<RunLog*>(std::calloc(1, sizeof(RunLog)));
  if (log == nullptr) return nullptr;
  log->operation = operation;
  log->level = level;
  log->records = NewItemList(ReleaseLogRecord);
  LogRecord* run = log->records != nullptr ? NewLogRecord(*log, LOG_RECORD_RUN, 0, archivePath) : nullptr;
  if (run == nullptr || !AppendItem(log->records, run)) {
    ReleaseLog(log);
    return nullptr;
  }
  run->startTime = Now();
  // An entry logged before the first NoteEntryStart counts from the start of the run.
  log->entryStartTime = run->startTime;
  return log;
}

void NoteEntryStart(RunLog& log) {
  if (log.level > LOG_LEVEL_UNTIMED) log.entryStartTime = Now();
}

void LogEntry(RunLog& log, const char* path, int32_t result) {
  if (log.level == LOG_LEVEL_RUN_ONLY) return;
  LogRecord* record = NewLogRecord(log, LOG_RECORD_ENTRY, result, path);
  if (record == nullptr) return;
  // Untimed records keep the zeros that calloc gave their times.
  if (log.level > LOG_LEVEL_UNTIMED) {
    record->startTime = log.entryStartTime;
    record->endTime = Now();
  }
  AppendItem(log.records, record);
}

// The run record is the first one.
void FinishLog(RunLog& log, int32_t result) {
  // StartLog returns a log only once its run record is in the list, so first is not null here.
  auto* run = static_cast<LogRecord*>(log.records->first->item);
  run->result = result;
  run->endTime = Now();
}

void ReleaseLog(RunLog* log) {
  if (log == nullptr) return;
  ReleaseEntryList(log->records);
  std::free(log);
}

}  // namespace vzn
