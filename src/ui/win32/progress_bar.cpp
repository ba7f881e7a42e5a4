#include "ui/win32/progress_bar.h"

#include "ui/progress_label.h"
#include "ui/window_geometry.h"

namespace vzn {

namespace {

WNDPROC previousProcedure;
int32_t percentShown;
char label[PROGRESS_LABEL_SIZE];

void DrawLabel(HDC context, HRGN clip, COLORREF colour, RECT* area) {
  SelectClipRgn(context, clip);
  SetTextColor(context, colour);
  DrawTextA(context, label, -1, area, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// Drawn into a bitmap and copied in one step, so the bar never flickers.
void Paint(HWND window) {
  PAINTSTRUCT paint;
  const HDC screen = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  const HBRUSH fill = CreateSolidBrush(highlight);
  const HBRUSH background = CreateSolidBrush(highlightText);
  SelectObject(memory, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(memory, TRANSPARENT);

  RECT inner = client;
  DrawEdge(memory, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(memory, &inner, background);
  const int32_t split = ProgressSplit(percentShown, inner.right);
  RECT done = {inner.left, inner.top, split, inner.bottom};
  RECT rest = {split, inner.top, inner.right, inner.bottom};
  FillRect(memory, &done, fill);
  const HRGN doneClip = CreateRectRgnIndirect(&done);
  const HRGN restClip = CreateRectRgnIndirect(&rest);
  DrawLabel(memory, doneClip, highlightText, &client);
  DrawLabel(memory, restClip, highlight, &client);
  BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);

  SelectObject(memory, previousBitmap);
  DeleteDC(memory);
  EndPaint(window, &paint);
  DeleteObject(bitmap);
  DeleteObject(fill);
  DeleteObject(background);
  DeleteObject(doneClip);
  DeleteObject(restClip);
}

LRESULT CALLBACK ProgressBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      percentShown = static_cast<int32_t>(wParam);
      FormatProgressLabel(label, reinterpret_cast<const char*>(lParam), percentShown);
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      return 1;
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole control
    case WM_PAINT:
      Paint(window);
      return 0;
    default:
      return CallWindowProcA(previousProcedure, window, message, wParam, lParam);
  }
}

}  // namespace

void InstallProgressBar(HWND control) {
  previousProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProgressBarProcedure)));
}

}  // namespace vzn
