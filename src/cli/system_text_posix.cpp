/*
 * Returns the text unchanged, whether or not it is valid UTF-8.
 */
#include "cli/system_text.h"

namespace vzn::cli {

std::string SystemTextToUtf8(const std::string& text) { return text; }

}  // namespace vzn::cli
