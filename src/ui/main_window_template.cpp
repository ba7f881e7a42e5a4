/*
 * Lays out a dialog template byte by byte in a fixed block: the window's header, its title and
 * font, then one record for each control. TemplateWriter appends the values and tracks the
 * position, without checking the block's end. The room is instead settled beforehand, by limiting
 * the title so that the fixed rest still fits.
 */
#include "ui/main_window_template.h"

#include <cstring>

#include "sys/codepage.h"

namespace vzn {

namespace {

// Visible, caption, set-font, fixed-system font; no system menu.
constexpr uint32_t WINDOW_STYLE = 0x10C00048;
constexpr uint32_t NO_PARENT_NOTIFY = 0x4;
constexpr uint32_t CHILD_VISIBLE = 0x50000000;
constexpr uint32_t ICON_STYLE = 0x50000003;
constexpr uint32_t PUSH_BUTTON_STYLE = 0x50010000;  // tab stop
constexpr uint16_t FONT_POINTS = 8;
constexpr char FONT_NAME[] = "MS Shell Dlg";

struct ControlRecord {
  uint32_t style;
  int16_t x, y, width, height;
  uint16_t id;
  const char* className;
  const char* text;
};

// Positions and sizes are in dialog units, and the order here is also the tab order. The welcome
// and button texts are empty because the dialog sets them when it opens.
constexpr ControlRecord CONTROLS[] = {
    {ICON_STYLE, 7, 7, 32, 32, MAIN_ICON_ID, "STATIC", ""},
    {CHILD_VISIBLE, 35, 7, 173, 40, MAIN_WELCOME_ID, "STATIC", ""},
    {CHILD_VISIBLE, 35, 49, 180, 16, MAIN_SPARE_TEXT_ID, "STATIC", ""},
    {PUSH_BUTTON_STYLE, 215, 7, 50, 14, MAIN_INSTALL_ID, "BUTTON", ""},
    {PUSH_BUTTON_STYLE, 215, 24, 50, 14, MAIN_CANCEL_ID, "BUTTON", ""},
    {PUSH_BUTTON_STYLE, 215, 41, 50, 14, MAIN_INFO_ID, "BUTTON", ""},
    {CHILD_VISIBLE, 7, 50, 200, 12, MAIN_PROGRESS_ID, "STATIC", "TEXT"},
};
constexpr uint16_t CONTROL_COUNT = sizeof CONTROLS / sizeof CONTROLS[0];
static_assert(CONTROL_COUNT == 7, "the main window has seven controls");

// Room kept for everything after the title: font, controls and padding.
constexpr size_t CONTROLS_ROOM = 400;

class TemplateWriter {
 public:
  explicit TemplateWriter(uint8_t* block) : block_(block), used_(0) {}

  // Low byte first, as the template format wants: 271 (0x010F) becomes 0F 01.
  void Word(uint16_t value) {
    block_[used_++] = static_cast<uint8_t>(value);
    block_[used_++] = static_cast<uint8_t>(value >> 8);
  }
  void DoubleWord(uint32_t value) {
    Word(static_cast<uint16_t>(value));
    Word(static_cast<uint16_t>(value >> 16));
  }
  // A terminated UTF-16 text of at most unitCapacity - 1 units.
  void Text(const char* ansi, size_t unitCapacity) {
    // The count returned leaves out the terminator, hence the + 1; each unit takes two bytes.
    used_ += 2 * (AnsiToUtf16Le(ansi, block_ + used_, unitCapacity) + 1);
  }
  // Rounds up to a multiple of four: 22 becomes 24, and 24 stays.
  void AlignToDoubleWord() { used_ = (used_ + 3) & ~size_t{3}; }
  size_t Used() const { return used_; }

 private:
  uint8_t* block_;
  size_t used_;
};

}  // namespace

size_t BuildMainWindowTemplate(uint8_t (&block)[MAIN_WINDOW_TEMPLATE_SIZE], const char* title) {
  // The alignment gaps are skipped rather than written, so their zeros come from here.
  std::memset(block, 0, sizeof block);
  TemplateWriter out(block);
  out.DoubleWord(WINDOW_STYLE);
  out.DoubleWord(NO_PARENT_NOTIFY);
  out.Word(CONTROL_COUNT);
  out.Word(210);  // x and y are replaced by centring
  out.Word(10);
  out.Word(271);
  out.Word(66);
  out.Word(0);  // no menu
  out.Word(0);  // the default dialog class
  // The header before the title takes 22 bytes, which leaves (2000 - 400 - 22) / 2 = 789 units,
  // terminator included. A larger font name or more controls must still fit in CONTROLS_ROOM.
  out.Text(title, (sizeof block - CONTROLS_ROOM - out.Used()) / 2);
  out.Word(FONT_POINTS);
  out.Text(FONT_NAME, sizeof FONT_NAME);
  for (const ControlRecord& control : CONTROLS) {
    // Windows expects each control record to start on a four-byte boundary, and the texts before
    // it can end off one.
    out.AlignToDoubleWord();
    out.DoubleWord(control.style);
    out.DoubleWord(0);
    out.Word(static_cast<uint16_t>(control.x));
    out.Word(static_cast<uint16_t>(control.y));
    out.Word(static_cast<uint16_t>(control.width));
    out.Word(static_cast<uint16_t>(control.height));
    out.Word(control.id);
    out.Text(control.className, 8);
    out.Text(control.text, 8);
    out.Word(0);  // no creation data
  }
  return out.Used();
}

}  // namespace vzn
