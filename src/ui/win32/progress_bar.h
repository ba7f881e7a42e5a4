#pragma once
// The main window's progress bar: a static control whose window procedure is
// replaced, painted off screen as a sunken frame, a bar in the highlight
// colour and a centred label that changes colour where the bar ends. Its
// set-text message carries the percent in wParam and the entry name (or
// null) in lParam.
#include <windows.h>

namespace vzn {

// Takes over control's window procedure; the old one handles what the bar
// does not.
void InstallProgressBar(HWND control);

}  // namespace vzn
