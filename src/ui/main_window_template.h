#pragma once
// The main window has no resource of its own: its dialog template is built in
// memory so that the title comes from the payload. Building the bytes needs
// no window system, so the layout is checked on every platform.
#include <cstddef>
#include <cstdint>

namespace vzn {

constexpr size_t MAIN_WINDOW_TEMPLATE_SIZE = 2000;

// Control ids of the main window.
constexpr int MAIN_ICON_ID = 1004;
constexpr int MAIN_WELCOME_ID = 1001;
constexpr int MAIN_SPARE_TEXT_ID = 1003;  // hidden when the window opens and never shown
constexpr int MAIN_INSTALL_ID = 1;
constexpr int MAIN_CANCEL_ID = 2;
constexpr int MAIN_INFO_ID = 1010;
constexpr int MAIN_PROGRESS_ID = 1050;

// Writes the template into block (zero-filled first) with title, an ANSI
// text, and returns the number of bytes used. A title too long for the block
// is cut.
size_t BuildMainWindowTemplate(uint8_t (&block)[MAIN_WINDOW_TEMPLATE_SIZE], const char* title);

}  // namespace vzn
