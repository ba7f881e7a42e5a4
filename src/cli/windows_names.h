#pragma once
// Whether a stored name can become a file name on Windows: archives made on
// POSIX may hold names that an extraction there must refuse.
#include <string>

namespace vzn::cli {

// False for a '\'-separated name with a character that Windows names cannot
// hold (':' among them), a device name (CON, NUL, COM1, ...) or a component
// that ends in a dot or a space (Windows drops them, so two names could meet).
bool WindowsCanHold(const std::string& name);

}  // namespace vzn::cli
