/*
 * Draws a bar, a percentage and the current item's name on one line of standard error. Start,
 * SetItem and Advance update the state and call Draw, which skips redraws that come too soon;
 * Finish blanks the line.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "cli/shown_text.h"
#include "cli/terminal.h"
#include "sys/text.h"

namespace vzn::cli {
namespace {

constexpr int kBarWidth = 30;
// Redrawing more often only costs time: the eye sees no difference.
constexpr std::chrono::milliseconds kRedrawInterval(100);

}  // namespace

ProgressBar::ProgressBar() : enabled_(ErrorIsTerminal()) {}

void ProgressBar::Start(uint64_t total) {
  total_ = total;
  done_ = 0;
  Draw(true);
}

void ProgressBar::SetItem(const std::string& name) {
  item_ = ShownText(name);
  Draw(false);
}

void ProgressBar::Advance(uint64_t bytes) {
  // The cap at total_ keeps the percentage within 100 and the count of dots from going negative.
  done_ = std::min(total_, done_ + bytes);
  Draw(false);
}

void ProgressBar::Draw(bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  const int percent = total_ == 0 ? 100 : static_cast<int>(done_ * 100 / total_);
  // Rounds down: 33 percent fills 33 * 30 / 100 = 9 of 30 places.
  const int filled = percent * kBarWidth / 100;
  std::string line = "\r" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '.');
  char number[16];
  std::snprintf(number, sizeof number, " %3d%% ", percent);
  line += number;
  // One column short of the width, so that the terminal never wraps.
  const size_t room = static_cast<size_t>(std::max(0, TerminalWidth() - 1)) + 1;
  // Whole characters only; a byte count never undercounts the columns.
  for (const char* c = item_.c_str(); *c != '\0';) {
    const char* next = NextChar(c);
    if (line.size() + static_cast<size_t>(next - c) > room) break;
    line.append(c, next);
    c = next;
  }
  // The blanks cover what remains of a longer name drawn before.
  if (line.size() < room) line.append(room - line.size(), ' ');
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::Finish() {
  if (!enabled_ || !drawn_) return;
  const size_t width = static_cast<size_t>(std::max(1, TerminalWidth() - 1));
  std::fprintf(stderr, "\r%s\r", std::string(width, ' ').c_str());
  std::fflush(stderr);
  // Makes a second Finish, such as the destructor's, do nothing.
  drawn_ = false;
}

}  // namespace vzn::cli
