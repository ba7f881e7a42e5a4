/*
 * Copies text byte by byte and replaces control characters with visible escapes; both public
 * functions share Shown and differ only in keepLines.
 */
#include "cli/shown_text.h"

#include <cstdio>

namespace vzn::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  // Backslash, x, two hex digits and the closing NUL make five.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

std::string Shown(const std::string& text, bool keepLines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Zero after the last byte, so a final 0xc2 is copied unchanged.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (keepLines && (byte == '\n' || byte == '\t')) {
      out += text[i];
    } else if (byte < 0x20 || byte == 0x7f) {
      AppendEscaped(out, byte);
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      AppendEscaped(out, byte);
      AppendEscaped(out, next);
      // U+009B, stored as c2 9b, becomes \xc2\x9b; without the skip the raw 9b would follow as
      // well.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string ShownText(const std::string& text) { return Shown(text, false); }
std::string ShownLines(const std::string& text) { return Shown(text, true); }

}  // namespace vzn::cli
