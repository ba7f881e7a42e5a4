#pragma once
// Answers the engine's password questions for list, test and extract. The
// first answer is the password that the command line or the environment
// gave; after that (the engine asks again only when the password failed)
// the person at the terminal is asked without echo. Without a terminal a
// known password is offered once and the next question is declined, so that
// a wrong password ends the command instead of repeating it.
#include <optional>
#include <string>

namespace vzn::cli {

class PasswordSupplier {
 public:
  // known: none when none was given (the empty password is one). prompt:
  // the question, "%s" standing for the entry or archive name that the
  // engine passes.
  PasswordSupplier(std::optional<std::string> known, bool mayAsk, std::string prompt);

  // Whether the engine's slot gets a function: with nothing to offer and
  // nobody to ask it stays empty.
  bool CanAnswer() const { return known_.has_value() || mayAsk_; }
  // The slot's answer: non-zero with the password in buffer (a path buffer),
  // 0 to decline.
  int Answer(char* buffer, const char* subject);
  // The known password was offered and the engine asked again.
  bool KnownRejected() const { return knownRejected_; }

 private:
  std::optional<std::string> known_;
  bool mayAsk_;
  std::string prompt_;
  int answers_ = 0;
  bool knownRejected_ = false;
};

// The password of an option, else of the environment variable (set and not
// empty), else none.
std::optional<std::string> KnownPassword(const std::optional<std::string>& option, const char* environmentVariable);

}  // namespace vzn::cli
