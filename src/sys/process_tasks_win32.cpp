// The process watch of the NT line before version 5: the 16-bit tasks from
// vdmdbg, then the process names of the performance data. The names are
// compared as they are listed, which gives the answer of recording them in
// tables first.
#include <windows.h>

#include <cstring>

#include "sys/performance_processes_win32.h"
#include "sys/process_watch_win32.h"
#include "sys/system_library_win32.h"
#include "sys/text.h"

namespace vzn {

namespace {

// The callbacks answer TRUE to stop the listing.
using WowProcessCallback = BOOL(WINAPI*)(DWORD processId, DWORD attributes, LPARAM context);
using TaskCallback = BOOL(WINAPI*)(DWORD threadId, WORD module16, WORD task16, PSZ moduleName,
                                   PSZ fileName, LPARAM context);
using EnumWowProcessesFunction = INT(WINAPI*)(WowProcessCallback, LPARAM);
using EnumTasksFunction = INT(WINAPI*)(DWORD, TaskCallback, LPARAM);

constexpr int kTaskLimit = 256;
constexpr size_t kTaskNameSize = 324;

struct TaskSearch {
  EnumTasksFunction enumTasks;
  const char* full;
  int tasks;
  bool found;
};

BOOL WINAPI OnTask(DWORD, WORD, WORD, PSZ, PSZ fileName, LPARAM context) {
  auto& search = *reinterpret_cast<TaskSearch*>(context);
  if (search.tasks == kTaskLimit) return TRUE;
  ++search.tasks;
  char name[kTaskNameSize];
  const size_t length = fileName != nullptr ? strnlen(fileName, kTaskNameSize) : kTaskNameSize;
  if (length == kTaskNameSize) return FALSE;  // longer than a task record holds
  std::memcpy(name, fileName, length + 1);
  UpperCaseText(name);
  search.found = std::strcmp(name, search.full) == 0;
  return search.found;
}

BOOL WINAPI OnWowProcess(DWORD processId, DWORD, LPARAM context) {
  auto& search = *reinterpret_cast<TaskSearch*>(context);
  search.enumTasks(processId, OnTask, context);
  return search.found || search.tasks == kTaskLimit;
}

struct NameSearch {
  const char* awaitedName;
  bool found;
};

bool OnProcessName(const char* name, void* context) {
  auto& search = *static_cast<NameSearch*>(context);
  search.found = PerformanceNameMatches(name, search.awaitedName);
  return !search.found;
}

// Empty performance data leaves the question unanswered.
bool SearchPerformanceNames(const char* awaitedName, bool& found) {
  NameSearch search = {awaitedName, false};
  const bool asked = VisitSystemProcessNames(OnProcessName, &search) > 0;
  found = search.found;
  return asked;
}

}  // namespace

// The performance names carry no extension. The name is cut at its first '.'
// and the awaited name loses only its last extension, so an awaited
// my.setup.exe (MY.SETUP) never matches its own process (MY).
bool PerformanceNameMatches(const char* processName, const char* awaitedName) {
  char cut[AWAITED_PATH_SIZE];
  const size_t length = std::strcspn(processName, ".");
  if (length >= sizeof cut) return false;
  std::memcpy(cut, processName, length);
  cut[length] = '\0';
  UpperCaseText(cut);
  const char* extension = std::strrchr(awaitedName, '.');
  const size_t stemLength = extension != nullptr ? static_cast<size_t>(extension - awaitedName)
                                                : std::strlen(awaitedName);
  return std::strlen(cut) == stemLength && std::memcmp(cut, awaitedName, stemLength) == 0;
}

bool SearchTasksAndPerformanceData(const AwaitedProcess& awaited, bool& found) {
  HMODULE vdm = LoadSystemLibrary("vdmdbg.dll");
  if (vdm == nullptr) return false;
  const auto enumProcesses = LookUpFunction<EnumWowProcessesFunction>(vdm, "VDMEnumProcessWOW");
  const auto enumTasks = LookUpFunction<EnumTasksFunction>(vdm, "VDMEnumTaskWOWEx");
  bool asked = false;
  if (enumProcesses != nullptr && enumTasks != nullptr) {
    TaskSearch tasks = {enumTasks, awaited.full, 0, false};
    enumProcesses(OnWowProcess, reinterpret_cast<LPARAM>(&tasks));
    found = tasks.found;
    asked = found || SearchPerformanceNames(awaited.name, found);
  }
  FreeLibrary(vdm);
  return asked;
}

}  // namespace vzn
