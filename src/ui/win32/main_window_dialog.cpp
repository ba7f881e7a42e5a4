#include "ui/win32/main_window_dialog.h"

#include "ui/main_window_template.h"
#include "ui/win32/progress_bar.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_placement.h"

namespace vzn {

namespace {

// Posted once the window is open: the start prompt and the authenticity
// step run from the message loop, with the window on screen.
constexpr UINT START_PROMPT_MESSAGE = WM_APP;

HWND mainWindow;
const MainWindowTexts* windowTexts;
WindowEvents* windowEvents;

void Initialise(HWND window) {
  mainWindow = window;
  windowEvents->Created(window);
  SetDlgItemTextA(window, MAIN_INSTALL_ID, windowTexts->install);
  SetDlgItemTextA(window, MAIN_CANCEL_ID, windowTexts->cancel);
  SetDlgItemTextA(window, MAIN_INFO_ID, windowTexts->info);
  SetDlgItemTextA(window, MAIN_WELCOME_ID, windowTexts->welcome);
  ShowWindow(GetDlgItem(window, MAIN_PROGRESS_ID), SW_HIDE);
  ShowWindow(GetDlgItem(window, MAIN_SPARE_TEXT_ID), SW_HIDE);
  CentreWindow(window, nullptr);
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ICON_PROGRAM));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendDlgItemMessageA(window, MAIN_ICON_ID, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  InstallProgressBar(GetDlgItem(window, MAIN_PROGRESS_ID));
  PostMessageA(window, START_PROMPT_MESSAGE, 0, 0);
}

// A Cancel that the user took back while the setup runs leaves the window
// minimised, out of the setup's way.
void Command(HWND window, int id) {
  switch (id) {
    case MAIN_INSTALL_ID:
      windowEvents->Install();
      EndDialog(window, 1);
      break;
    case MAIN_CANCEL_ID:
      if (windowEvents->Cancel())
        EndDialog(window, 2);
      else
        ShowWindow(window, SW_MINIMIZE);
      break;
    case MAIN_INFO_ID:
      windowEvents->Info();
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window);
      return TRUE;
    case START_PROMPT_MESSAGE:
      if (!windowEvents->Opened()) EndDialog(window, 2);
      return TRUE;
    case WM_COMMAND:
      Command(window, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunMainWindowDialog(const MainWindowTexts& texts, WindowEvents& events) {
  const HGLOBAL memory = GlobalAlloc(GMEM_FIXED, MAIN_WINDOW_TEMPLATE_SIZE);
  if (memory == nullptr) return;
  BuildMainWindowTemplate(*static_cast<uint8_t(*)[MAIN_WINDOW_TEMPLATE_SIZE]>(memory), texts.title);
  windowTexts = &texts;
  windowEvents = &events;
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(memory), nullptr,
                          MainWindowProcedure, 0);
  GlobalFree(memory);
  mainWindow = nullptr;
  windowEvents = nullptr;
  windowTexts = nullptr;
}

HWND MainWindowHandle() { return mainWindow; }

void DisableStartButtons() {
  if (mainWindow == nullptr) return;
  EnableWindow(GetDlgItem(mainWindow, MAIN_INSTALL_ID), FALSE);
  EnableWindow(GetDlgItem(mainWindow, MAIN_INFO_ID), FALSE);
}

void ShowProgressBar() {
  if (mainWindow != nullptr) ShowWindow(GetDlgItem(mainWindow, MAIN_PROGRESS_ID), SW_SHOW);
}

void HideProgressBarAndMinimise() {
  if (mainWindow == nullptr) return;
  ShowWindow(GetDlgItem(mainWindow, MAIN_PROGRESS_ID), SW_HIDE);
  ShowWindow(mainWindow, SW_MINIMIZE);
}

void ReportProgress(const char* entryName, int32_t percent) {
  if (mainWindow == nullptr) return;
  SendDlgItemMessageA(mainWindow, MAIN_PROGRESS_ID, WM_SETTEXT, static_cast<WPARAM>(percent),
                      reinterpret_cast<LPARAM>(entryName));
}

}  // namespace vzn
