#pragma once
#include <cstddef>

namespace vzn {

// folder, a backslash unless folder is empty or ends in one, and name, into
// out (capacity bytes). False, with out empty, when that does not fit.
bool JoinPath(const char* folder, const char* name, char* out, size_t capacity);

}  // namespace vzn
