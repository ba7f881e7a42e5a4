/*
 * Runs the main window as a modal dialog and passes its events to the shell. RunMainWindowDialog
 * builds the template and hands the MainWindow record to the procedure, which stores it with the
 * dialog and fills in the controls. A posted message then calls Opened, and button presses go
 * through Command. The remaining functions change the open window from outside, using the handle
 * in the record.
 */
#include "ui/win32/main_window_dialog.h"

#include "ui/main_window_template.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_placement.h"

namespace vzn {

namespace {

// Posted once the window is open: the start prompt and the authenticity
// step run from the message loop, with the window on screen.
constexpr UINT START_PROMPT_MESSAGE = WM_APP;

void Initialise(HWND dialog, MainWindow& window) {
  // Set before anything is reported, so the handle is already in the record when Created runs.
  window.handle = dialog;
  window.events->Created(dialog);
  SetDlgItemTextA(dialog, MAIN_INSTALL_ID, window.texts->install);
  SetDlgItemTextA(dialog, MAIN_CANCEL_ID, window.texts->cancel);
  SetDlgItemTextA(dialog, MAIN_INFO_ID, window.texts->info);
  SetDlgItemTextA(dialog, MAIN_WELCOME_ID, window.texts->welcome);
  ShowWindow(GetDlgItem(dialog, MAIN_PROGRESS_ID), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, MAIN_SPARE_TEXT_ID), SW_HIDE);
  CentreWindow(dialog, nullptr);
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ICON_PROGRAM));
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendDlgItemMessageA(dialog, MAIN_ICON_ID, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  InstallProgressBar(GetDlgItem(dialog, MAIN_PROGRESS_ID), window.progressBar);
  // Posted, not sent: Opened has to wait until WM_INITDIALOG has returned and the message loop
  // runs.
  PostMessageA(dialog, START_PROMPT_MESSAGE, 0, 0);
}

// A Cancel that the user took back while the setup runs leaves the window
// minimised, out of the setup's way.
void Command(HWND dialog, WindowEvents& events, int id) {
  switch (id) {
    case MAIN_INSTALL_ID:
      events.Install();
      // EndDialog only marks the dialog as finished; the window goes after the procedure has
      // returned to the dialog's loop.
      EndDialog(dialog, 1);
      break;
    // This id equals IDCANCEL, which the dialog manager also sends for the Escape key, so that key
    // takes the same path as the button.
    case MAIN_CANCEL_ID:
      if (events.Cancel())
        EndDialog(dialog, 2);
      else
        ShowWindow(dialog, SW_MINIMIZE);
      break;
    case MAIN_INFO_ID:
      events.Info();
      break;
    default:
      break;
  }
}

// Messages that come before WM_INITDIALOG find no window record yet.
INT_PTR CALLBACK MainWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Must come before Initialise, because messages sent to the dialog during the setup of its
    // controls look the record up here.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    Initialise(dialog, *reinterpret_cast<MainWindow*>(lParam));
    return TRUE;
  }
  const MainWindow* window = reinterpret_cast<const MainWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (window == nullptr) return FALSE;
  switch (message) {
    case START_PROMPT_MESSAGE:
      // The shell has refused to go on, so the window closes with the same result as a Cancel.
      if (!window->events->Opened()) EndDialog(dialog, 2);
      return TRUE;
    case WM_COMMAND:
      Command(dialog, *window->events, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunMainWindowDialog(MainWindow& window, const MainWindowTexts& texts, WindowEvents& events) {
  // Fixed memory makes the handle itself the pointer, so it can be cast without locking.
  const HGLOBAL memory = GlobalAlloc(GMEM_FIXED, MAIN_WINDOW_TEMPLATE_SIZE);
  // Without memory the function returns with no window shown and no event reported.
  if (memory == nullptr) return;
  BuildMainWindowTemplate(*static_cast<uint8_t(*)[MAIN_WINDOW_TEMPLATE_SIZE]>(memory), texts.title);
  window.texts = &texts;
  window.events = &events;
  // Blocks until EndDialog takes effect. The record, texts and events are used by pointer all that
  // time and must outlive the call.
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(memory), nullptr,
                          MainWindowProcedure, reinterpret_cast<LPARAM>(&window));
  GlobalFree(memory);
  // Clearing the handle turns later calls to the functions below into no-ops, provided that they
  // are given this field.
  window.handle = nullptr;
  window.events = nullptr;
  window.texts = nullptr;
}

void DisableStartButtons(HWND window) {
  if (window == nullptr) return;
  EnableWindow(GetDlgItem(window, MAIN_INSTALL_ID), FALSE);
  EnableWindow(GetDlgItem(window, MAIN_INFO_ID), FALSE);
}

void ShowProgressBar(HWND window) {
  if (window != nullptr) ShowWindow(GetDlgItem(window, MAIN_PROGRESS_ID), SW_SHOW);
}

void HideProgressBarAndMinimise(HWND window) {
  if (window == nullptr) return;
  ShowWindow(GetDlgItem(window, MAIN_PROGRESS_ID), SW_HIDE);
  ShowWindow(window, SW_MINIMIZE);
}

void ReportProgress(HWND window, const char* entryName, int32_t percent) {
  if (window == nullptr) return;
  // The percent travels in wParam, which an ordinary WM_SETTEXT does not use. Sending waits for
  // the control to handle the message, so entryName need only last for this call.
  SendDlgItemMessageA(window, MAIN_PROGRESS_ID, WM_SETTEXT, static_cast<WPARAM>(percent),
                      reinterpret_cast<LPARAM>(entryName));
}

}  // namespace vzn
