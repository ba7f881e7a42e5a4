// Looks at the windows of another program under test, the way a person
// looking at the screen would, so that a window test can check what is
// shown and where to click:
//   window_probe describe TITLE   the top-level window of that exact title:
//                                 its rectangle, the screen, minimised or
//                                 not, the large icon, then one line per
//                                 child control (id, shown, enabled, text)
//   window_probe centre TITLE ID  the screen point at the centre of control ID
// Exit status 1 when no such window is open.
#include <windows.h>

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
  std::printf("control id=%d shown=%d enabled=%d rect=%ld,%ld,%ld,%ld text=%s\n", GetDlgCtrlID(child),
              IsWindowVisible(child) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0, r.left, r.top, r.right, r.bottom, text);
  return TRUE;
}

int Describe(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const LRESULT icon = SendMessageA(window, WM_GETICON, ICON_BIG, 0);
  std::printf("window rect=%ld,%ld,%ld,%ld screen=%d,%d minimised=%d icon=%d\n", r.left, r.top, r.right,
              r.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), IsIconic(window) ? 1 : 0,
              icon != 0 ? 1 : 0);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const HWND window = FindWindowA(nullptr, argv[2]);
  if (window == nullptr) return 1;
  if (std::strcmp(argv[1], "describe") == 0) return Describe(window);
  if (std::strcmp(argv[1], "centre") == 0 && argc > 3) return Centre(window, std::atoi(argv[3]));
  return 2;
}
