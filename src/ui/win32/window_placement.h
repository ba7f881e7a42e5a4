#pragma once
// Placing windows and keeping them responsive while the run is busy.
#include <windows.h>

namespace vzn {

// Centres window over reference (the desktop when null), kept on the screen;
// neither its size nor its z-order changes and it is not activated.
void CentreWindow(HWND window, HWND reference);

// Dispatches every waiting message of the thread, then returns. Keyboard
// navigation of dialogs does not apply on this path.
void PumpWindowMessages();

}  // namespace vzn
