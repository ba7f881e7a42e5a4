#include <windows.h>
#include <shellapi.h>

#include "sys/pause.h"
#include "sys/program_start.h"

namespace vzn {

bool StartProgram(const char* path, const char* parameters, void* ownerWindow,
                  StartedProcess& started) {
  started = StartedProcess{};
  SHELLEXECUTEINFOA launch = {};
  launch.cbSize = sizeof launch;
  // The handle tells when the setup has ended; failures are the installer's
  // to report (code 106), so the shell shows no message of its own.
  launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  launch.hwnd = static_cast<HWND>(ownerWindow);
  launch.lpVerb = "open";
  launch.lpFile = path;
  launch.lpParameters = parameters;
  launch.nShow = SW_SHOWNORMAL;
  // The launcher's own result: 32 or less is a failure.
  if (!ShellExecuteExA(&launch) || reinterpret_cast<INT_PTR>(launch.hInstApp) <= 32) {
    if (launch.hProcess != nullptr) CloseHandle(launch.hProcess);
    return false;
  }
  started.id = reinterpret_cast<intptr_t>(launch.hProcess);
  return true;
}

namespace {

// The handle's state, not the exit code: a program may exit with the code
// that stands for "still active".
bool AwaitEnd(StartedProcess& started, DWORD milliseconds) {
  const HANDLE process = reinterpret_cast<HANDLE>(started.id);
  if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code)) started.exitStatus = static_cast<int32_t>(code);
  started.ended = true;
  return true;
}

}  // namespace

bool HasProcessEnded(StartedProcess& started) {
  if (started.id != 0 && !started.ended) AwaitEnd(started, 0);
  return started.ended;
}

bool WaitForProcessEnd(StartedProcess& started, uint32_t milliseconds) {
  if (started.id == 0 || started.ended) {
    PauseMilliseconds(milliseconds);
    return started.ended;
  }
  return AwaitEnd(started, milliseconds);
}

// The user confirmed leaving the setup running; nothing is awaited.
bool SettleStoppedProcess(StartedProcess& started) { return HasProcessEnded(started); }

void ReleaseProcess(StartedProcess& started) {
  if (started.id != 0) CloseHandle(reinterpret_cast<HANDLE>(started.id));
  started = StartedProcess{};
}

}  // namespace vzn
