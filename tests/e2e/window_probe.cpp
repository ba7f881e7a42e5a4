// Looks at the windows of another program under test, the way a person
// looking at the screen would, so that a window test can check what is
// shown and where to click:
//   window_probe describe TITLE   the top-level window of that exact title:
//                                 its rectangle, the screen, minimised or
//                                 not, the large icon, then one line per
//                                 child control (id, shown, enabled, text)
//   window_probe centre TITLE ID  the screen point at the centre of control ID
//   window_probe wait TITLE SECONDS         until such a window is open
//   window_probe wait-gone TITLE SECONDS    until none is
//   window_probe handle TITLE               the window's handle, a number
//   window_probe wait-other TITLE HANDLE SECONDS  until the window of that
//                                 title is not HANDLE any more (closed, or
//                                 another one opened in its place)
//   window_probe wait-shown TITLE ID SECONDS  until its control ID shows
//   window_probe wait-minimised TITLE SECONDS until it is minimised
//   window_probe restore TITLE    brings a minimised window back, as a click
//                                 on its taskbar button would
//   window_probe load LIBRARY     loads a library the ordinary way (from the
//                                 program's folder first): 0 when it loaded
// Exit status 1 when no such window is open (or the wait timed out).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK DescribeChild(HWND child, LPARAM) {
  char text[1024] = "";
  GetWindowTextA(child, text, sizeof text);
  for (char* c = text; *c != '\0'; ++c)
    if (*c == '\r' || *c == '\n') *c = '|';
  RECT r;
  GetWindowRect(child, &r);
  const LRESULT icon = SendMessageA(child, STM_GETICON, 0, 0);
  std::printf("control id=%d shown=%d enabled=%d icon=%d rect=%ld,%ld,%ld,%ld text=%s\n", GetDlgCtrlID(child),
              IsWindowVisible(child) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0, icon != 0 ? 1 : 0, r.left, r.top,
              r.right, r.bottom, text);
  return TRUE;
}

int Describe(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  std::printf("window rect=%ld,%ld,%ld,%ld screen=%d,%d minimised=%d\n", r.left, r.top, r.right, r.bottom,
              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), IsIconic(window) ? 1 : 0);
  EnumChildWindows(window, DescribeChild, 0);
  return 0;
}

int Centre(HWND window, int id) {
  const HWND control = GetDlgItem(window, id);
  if (control == nullptr) return 1;
  RECT r;
  GetWindowRect(control, &r);
  std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return 0;
}

// Polls every 20 ms until done() or the time is up.
template <typename Condition>
int WaitFor(double seconds, Condition done) {
  for (DWORD start = GetTickCount(); !done(); Sleep(20))
    if (GetTickCount() - start > seconds * 1000) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* title = argv[2];
  if (std::strcmp(argv[1], "wait") == 0 && argc > 3)
    return WaitFor(std::atof(argv[3]), [&] { return FindWindowA(nullptr, title) != nullptr; });
  if (std::strcmp(argv[1], "wait-gone") == 0 && argc > 3)
    return WaitFor(std::atof(argv[3]), [&] { return FindWindowA(nullptr, title) == nullptr; });
  if (std::strcmp(argv[1], "wait-other") == 0 && argc > 4) {
    const unsigned long long old = std::strtoull(argv[3], nullptr, 10);
    return WaitFor(std::atof(argv[4]), [&] {
      return reinterpret_cast<uintptr_t>(FindWindowA(nullptr, title)) != old;
    });
  }
  if (std::strcmp(argv[1], "wait-shown") == 0 && argc > 4) {
    const int id = std::atoi(argv[3]);
    return WaitFor(std::atof(argv[4]), [&] {
      const HWND window = FindWindowA(nullptr, title);
      return window != nullptr && IsWindowVisible(GetDlgItem(window, id));
    });
  }
  if (std::strcmp(argv[1], "wait-minimised") == 0 && argc > 3)
    return WaitFor(std::atof(argv[3]), [&] {
      const HWND window = FindWindowA(nullptr, title);
      return window != nullptr && IsIconic(window);
    });
  if (std::strcmp(argv[1], "load") == 0) return LoadLibraryA(argv[2]) != nullptr ? 0 : 1;
  const HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return 1;
  if (std::strcmp(argv[1], "handle") == 0) {
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return 0;
  }
  if (std::strcmp(argv[1], "restore") == 0) {
    ShowWindow(window, SW_RESTORE);
    return 0;
  }
  if (std::strcmp(argv[1], "describe") == 0) return Describe(window);
  if (std::strcmp(argv[1], "centre") == 0 && argc > 3) return Centre(window, std::atoi(argv[3]));
  return 2;
}
