#pragma once
// Sizes on the command line: a number of bytes with an optional binary
// suffix, K, M or G (case does not matter; a trailing B or iB is allowed).
#include <cstdint>
#include <string>

namespace vzn::cli {

// A usage error naming option when text is no size or does not fit 64 bits.
uint64_t ParseSize(const std::string& text, const std::string& option);

}  // namespace vzn::cli
