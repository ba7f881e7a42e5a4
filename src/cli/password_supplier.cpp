/*
 * Supplies passwords in a fixed order: first the known one, then what is typed at the terminal.
 * The count in answers_ tells a first question from a repeated one, which is taken to mean that
 * the last password failed.
 */
#include "cli/password_supplier.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/terminal.h"
#include "fs/file.h"

namespace vzn::cli {
namespace {

std::string Fill(const std::string& pattern, const char* subject) {
  std::string text = pattern;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, subject);
  return text;
}

// An empty answer is the empty password; a longer one than the engine's
// buffer is cut there, as a typed password always was.
int Copy(const std::string& password, char* buffer) {
  const size_t length = std::min(password.size(), static_cast<size_t>(PATH_CAPACITY));
  std::memcpy(buffer, password.data(), length);
  // The terminator comes after up to PATH_CAPACITY bytes, so buffer needs room for one more than
  // that.
  buffer[length] = '\0';
  return 1;
}

}  // namespace

PasswordSupplier::PasswordSupplier(std::optional<std::string> known, bool mayAsk, std::string prompt)
    : known_(std::move(known)), mayAsk_(mayAsk), prompt_(std::move(prompt)) {}

int PasswordSupplier::Answer(char* buffer, const char* subject) {
  const bool first = answers_++ == 0;
  if (first && known_) return Copy(*known_, buffer);
  // With a known password and no terminal, the first call copies it, and the second lands here and
  // declines.
  if (known_ && !mayAsk_) {
    knownRejected_ = true;
    return 0;
  }
  if (!mayAsk_) return 0;
  const std::string prefix = first ? "" : "Wrong password. ";
  std::string typed;
  if (!ReadTerminalLine(prefix + Fill(prompt_, subject), false, &typed)) return 0;
  return Copy(typed, buffer);
}

std::optional<std::string> KnownPassword(const std::optional<std::string>& option, const char* environmentVariable) {
  // An option wins even when its value is empty; an empty environment variable counts as unset.
  if (option) return option;
  const char* value = std::getenv(environmentVariable);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace vzn::cli
