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

// The handle's state, not the exit code: a program may exit with the code
// that stands for "still active".
bool HasProcessEnded(StartedProcess& started) {
  if (started.id != 0 && !started.ended)
    started.ended = WaitForSingleObject(reinterpret_cast<HANDLE>(started.id), 0) == WAIT_OBJECT_0;
  return started.ended;
}

bool WaitForProcessEnd(StartedProcess& started, uint32_t milliseconds) {
  if (started.id == 0 || started.ended) {
    PauseMilliseconds(milliseconds);
    return started.ended;
  }
  started.ended = WaitForSingleObject(reinterpret_cast<HANDLE>(started.id), milliseconds) == WAIT_OBJECT_0;
  return started.ended;
}

void ReleaseProcess(StartedProcess& started) {
  if (started.id != 0) CloseHandle(reinterpret_cast<HANDLE>(started.id));
  started = StartedProcess{};
}

}  // namespace vzn
