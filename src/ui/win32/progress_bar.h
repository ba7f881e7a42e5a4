#pragma once
// The main window's progress bar: a static control whose window procedure is
// replaced, painted off screen as a sunken frame, a bar in the highlight
// colour and a centred label that changes colour where the bar ends. Its
// set-text message carries the percent in wParam and the entry name (or
// null) in lParam.
#include <windows.h>

#include "ui/progress_label.h"

namespace vzn {

// What the bar shows, and the procedure that it replaced. The control's
// GWLP_USERDATA leads its procedure here.
struct ProgressBar {
  WNDPROC previousProcedure;
  int32_t percentShown;
  char label[PROGRESS_LABEL_SIZE];
};

// Takes over control's window procedure for bar, which must outlive the
// control; the old procedure handles what the bar does not.
void InstallProgressBar(HWND control, ProgressBar& bar);

}  // namespace vzn
