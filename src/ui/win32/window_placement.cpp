/*
 * Centres a window over another in screen coordinates, and empties the thread's message queue
 * without waiting for more.
 */
#include "ui/win32/window_placement.h"

#include "ui/window_geometry.h"

namespace vzn {

void CentreWindow(HWND window, HWND reference) {
  RECT outer;
  RECT own;
  GetWindowRect(reference != nullptr ? reference : GetDesktopWindow(), &outer);
  GetWindowRect(window, &own);
  const int32_t width = own.right - own.left;
  const int32_t height = own.bottom - own.top;
  // The limits are the primary screen's width and height, which CentredStart uses to hold the
  // window on it.
  const int32_t x = CentredStart(outer.left, outer.right - outer.left, width, GetSystemMetrics(SM_CXSCREEN));
  const int32_t y = CentredStart(outer.top, outer.bottom - outer.top, height, GetSystemMetrics(SM_CYSCREEN));
  // SWP_NOSIZE makes the two zero extents ignored.
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PumpWindowMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace vzn
