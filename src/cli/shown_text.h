#pragma once
// Names and texts from an archive as people's terminals see them: a control
// character could move the cursor or rewrite a line that is already shown
// ("signature: none"), so each is written as \xHH, its byte in hex. JSON
// output keeps the exact text, escaped by JSON's own rules.
#include <string>

namespace vzn::cli {

// Escapes C0 controls, DEL and the C1 controls in UTF-8 (U+0080 to U+009F).
std::string ShownText(const std::string& text);
// The same, but line ends and tabs stay: for comments, which are made of lines.
std::string ShownLines(const std::string& text);

}  // namespace vzn::cli
