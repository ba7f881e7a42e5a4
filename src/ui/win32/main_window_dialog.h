#pragma once
// The installer's main window: a modal dialog built in memory with the icon,
// the welcome text, Install, Cancel and Info, and the hidden progress bar.
// The Install handler runs the whole installation; Cancel and painting reach
// the window meanwhile through PumpWindowMessages.
#include <windows.h>

#include "ui/front_end.h"

namespace vzn {

// Returns when the window has closed.
void RunMainWindowDialog(const MainWindowTexts& texts, WindowEvents& events);

// The open main window, or null (before it opens, after it closes, and in
// silent runs).
HWND MainWindowHandle();

// The installation has begun: Install and Info are disabled, the bar shows.
void DisableStartButtons();
void ShowProgressBar();
// The setup program runs: the bar goes and the window is minimised.
void HideProgressBarAndMinimise();
// percent and the entry's name (or null) to the progress bar.
void ReportProgress(const char* entryName, int32_t percent);

}  // namespace vzn
