#pragma once
// The installer's main window: a modal dialog built in memory with the icon,
// the welcome text, Install, Cancel and Info, and the hidden progress bar.
// The Install handler runs the whole installation; Cancel and painting reach
// the window meanwhile through PumpWindowMessages.
#include <windows.h>

#include "ui/front_end.h"
#include "ui/win32/progress_bar.h"

namespace vzn {

// One showing of the main window: what it shows, whom it reports to, and its
// handle while it is open. The dialog's init parameter brings it to the
// window procedure, which keeps it in the dialog's DWLP_USER.
struct MainWindow {
  const MainWindowTexts* texts;
  WindowEvents* events;
  HWND handle;  // null before the window opens and after it closes
  ProgressBar progressBar;
};

// Returns when the window has closed.
void RunMainWindowDialog(MainWindow& window, const MainWindowTexts& texts, WindowEvents& events);

// The installation has begun: Install and Info are disabled, the bar shows.
// Each of these does nothing without a window (null).
void DisableStartButtons(HWND window);
void ShowProgressBar(HWND window);
// The setup program runs: the bar goes and the window is minimised.
void HideProgressBarAndMinimise(HWND window);
// percent and the entry's name (or null) to the progress bar.
void ReportProgress(HWND window, const char* entryName, int32_t percent);

}  // namespace vzn
