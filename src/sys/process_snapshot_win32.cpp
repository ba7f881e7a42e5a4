// The snapshot variants of the process watch: the tool-help snapshot, with
// each process's main module path from psapi where the platform has it.
#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "sys/process_watch_win32.h"
#include "sys/system_library_win32.h"
#include "sys/text.h"

namespace vzn {

namespace {

using CreateSnapshotFunction = HANDLE(WINAPI*)(DWORD, DWORD);
using WalkSnapshotFunction = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
using ModuleFileNameFunction = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);

struct SnapshotFunctions {
  CreateSnapshotFunction create;
  WalkSnapshotFunction first;
  WalkSnapshotFunction next;
};

// All three are needed for a walk; when one is missing, the search reports that it could not ask,
// not that nothing runs.
bool LookUpSnapshot(HMODULE kernel, SnapshotFunctions& functions) {
  functions.create = LookUpFunction<CreateSnapshotFunction>(kernel, "CreateToolhelp32Snapshot");
  functions.first = LookUpFunction<WalkSnapshotFunction>(kernel, "Process32First");
  functions.next = LookUpFunction<WalkSnapshotFunction>(kernel, "Process32Next");
  return functions.create != nullptr && functions.first != nullptr && functions.next != nullptr;
}

// Upper-cases text in place, so the caller's buffer changes; upperCased must already be in that
// form, since the comparison itself is exact.
bool EqualsUpperCased(char* text, const char* upperCased) {
  UpperCaseText(text);
  return std::strcmp(text, upperCased) == 0;
}

// Empty when the process cannot be opened or asked (other users' processes,
// a process that has just ended or is still starting).
void MainModulePath(ModuleFileNameFunction moduleFileName, DWORD processId, char* out,
                    DWORD capacity) {
  out[0] = '\0';
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return;
  const DWORD length = moduleFileName(process, nullptr, out, capacity);
  // A result that fills the buffer may be cut, so it becomes the empty text: with 260 bytes a
  // length of 259 is kept and 260 is not.
  out[length < capacity ? length : 0] = '\0';
  CloseHandle(process);
}

bool EntryMatches(PROCESSENTRY32& entry, const AwaitedProcess& awaited,
                  ProcessWatchVariant variant, ModuleFileNameFunction moduleFileName) {
  if (variant == WATCH_SNAPSHOT_PLAIN) return EqualsUpperCased(entry.szExeFile, awaited.full);
  // Without psapi only the file name can be compared, so an awaited C:\TEMP\SETUP.EXE also matches
  // a SETUP.EXE running from another folder.
  if (moduleFileName == nullptr)
    return EqualsUpperCased(entry.szExeFile, FileNamePartOf(awaited.full));
  char module[MAX_PATH];
  MainModulePath(moduleFileName, entry.th32ProcessID, module, MAX_PATH);
  return EqualsUpperCased(module, awaited.full);
}

// The result says whether a snapshot could be taken; found says whether an entry matched and must
// be false on entry, or the loop ends before comparing anything.
bool WalkSnapshot(const SnapshotFunctions& functions, const AwaitedProcess& awaited,
                  ProcessWatchVariant variant, ModuleFileNameFunction moduleFileName,
                  bool& found) {
  HANDLE snapshot = functions.create(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry;
  // Process32First fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = functions.first(snapshot, &entry); more && !found;
       more = functions.next(snapshot, &entry))
    found = EntryMatches(entry, awaited, variant, moduleFileName);
  CloseHandle(snapshot);
  return true;
}

}  // namespace

bool SearchProcessSnapshot(const AwaitedProcess& awaited, ProcessWatchVariant variant,
                           bool& found) {
  HMODULE kernel = LoadSystemLibrary("Kernel32.DLL");
  if (kernel == nullptr) return false;
  HMODULE psapi = nullptr;
  ModuleFileNameFunction moduleFileName = nullptr;
  // A missing psapi.dll or function is no failure: moduleFileName stays null and EntryMatches
  // falls back to file names.
  if (variant == WATCH_SNAPSHOT_MODULE_PATHS) {
    psapi = LoadSystemLibrary("psapi.dll");
    if (psapi != nullptr)
      moduleFileName = LookUpFunction<ModuleFileNameFunction>(psapi, "GetModuleFileNameExA");
  }
  SnapshotFunctions functions;
  const bool asked = LookUpSnapshot(kernel, functions) &&
                     WalkSnapshot(functions, awaited, variant, moduleFileName, found);
  // The function pointers lead into these libraries, so both are released only after the walk has
  // finished.
  if (psapi != nullptr) FreeLibrary(psapi);
  FreeLibrary(kernel);
  return asked;
}

}  // namespace vzn
