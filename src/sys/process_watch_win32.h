#pragma once
// Windows only: the process watch's ways of listing processes, one for each
// platform generation. IsProcessRunning picks one by the version; tests reach
// each one directly.
#include "sys/process_watch.h"

namespace vzn {

enum ProcessWatchVariant {
  WATCH_SNAPSHOT_MODULE_PATHS,  // NT line from version 5: full module paths
  WATCH_SNAPSHOT_EXE_NAMES,     // the same without psapi: any folder counts
  WATCH_SNAPSHOT_PLAIN,         // other lines: the snapshot's names are full paths
  WATCH_TASKS_AND_PERFORMANCE,  // NT line before version 5
};

// The awaited path upper-cased: full, and name, which is the file-name part
// for the task-and-performance variant and the full path for the others.
struct AwaitedProcess {
  char full[AWAITED_PATH_SIZE];
  char name[AWAITED_PATH_SIZE];
};

// After the last '\\' of path.
const char* FileNamePartOf(const char* path);

ProcessWatchVariant VariantForVersion(unsigned long platformId, unsigned long majorVersion);
bool IsProcessRunningVariant(const char* path, ProcessWatchVariant variant);

// Each variant answers false when it cannot ask; found tells the answer.
bool SearchProcessSnapshot(const AwaitedProcess& awaited, ProcessWatchVariant variant,
                           bool& found);
bool SearchTasksAndPerformanceData(const AwaitedProcess& awaited, bool& found);

// The task-and-performance variant's match of a performance process name
// with the upper-cased awaited file name.
bool PerformanceNameMatches(const char* processName, const char* awaitedName);

}  // namespace vzn
