/*
 * Turns a static control into a progress bar by replacing its window procedure. InstallProgressBar
 * stores the bar's address in the control's user data; a set-text message then writes the percent
 * and label into that record and repaints at once, and Paint draws from the same record. Messages
 * the bar does not handle go on to the replaced procedure.
 */
#include "ui/win32/progress_bar.h"

#include "ui/window_geometry.h"

namespace vzn {

namespace {

ProgressBar& BarOf(HWND control) {
  return *reinterpret_cast<ProgressBar*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

void DrawLabel(HDC context, HRGN clip, COLORREF colour, RECT* area, const char* label) {
  // The device context clips with a copy of the region, so the caller still owns clip and deletes
  // it.
  SelectClipRgn(context, clip);
  SetTextColor(context, colour);
  DrawTextA(context, label, -1, area, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// Drawn into a bitmap and copied in one step, so the bar never flickers.
void Paint(HWND window, const ProgressBar& bar) {
  PAINTSTRUCT paint;
  const HDC screen = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const HDC memory = CreateCompatibleDC(screen);
  // Made from the screen's context, because a fresh memory context holds a monochrome bitmap and
  // one compatible with it would have no colours.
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
  const int32_t split = ProgressSplit(bar.percentShown, inner.right);
  RECT done = {inner.left, inner.top, split, inner.bottom};
  RECT rest = {split, inner.top, inner.right, inner.bottom};
  FillRect(memory, &done, fill);
  const HRGN doneClip = CreateRectRgnIndirect(&done);
  const HRGN restClip = CreateRectRgnIndirect(&rest);
  // Both passes centre the label in the same rectangle, so its two halves meet exactly at the
  // split; the clip regions decide which colour shows on which side.
  DrawLabel(memory, doneClip, highlightText, &client, bar.label);
  DrawLabel(memory, restClip, highlight, &client, bar.label);
  BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);

  // A bitmap cannot be deleted while it is selected into a context, so the first one goes back
  // before the clean-up.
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
  ProgressBar& bar = BarOf(window);
  switch (message) {
    case WM_SETTEXT:
      bar.percentShown = static_cast<int32_t>(wParam);
      FormatProgressLabel(bar.label, reinterpret_cast<const char*>(lParam), bar.percentShown);
      InvalidateRect(window, nullptr, FALSE);
      // Paints now instead of when the queue is next empty, so the bar advances even while the run
      // is not pumping messages.
      UpdateWindow(window);
      return 1;
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole control
    case WM_PAINT:
      Paint(window, bar);
      return 0;
    default:
      return CallWindowProcA(bar.previousProcedure, window, message, wParam, lParam);
  }
}

}  // namespace

void InstallProgressBar(HWND control, ProgressBar& bar) {
  // The record must be in place before the procedure is swapped, since ProgressBarProcedure
  // dereferences the user data for every message.
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bar));
  bar.previousProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProgressBarProcedure)));
}

}  // namespace vzn
