/*
 * Steps through a command's arguments with one index, next_, which Next and Value both move
 * forward. Next classifies an argument and splits --name=value; Value, NoValue and Unknown then
 * refer to that argument, so Next must have returned true first.
 */
#include "cli/option_cursor.h"

namespace vzn::cli {

bool OptionCursor::Next() {
  for (;;) {
    if (next_ == args_.size()) return false;
    const std::string& arg = args_[next_++];
    hasInlineValue_ = false;
    if (!optionsEnded_ && arg == "--") {
      optionsEnded_ = true;
      continue;
    }
    // A lone "-" is a plain argument, as it is for most tools.
    isOption_ = !optionsEnded_ && arg.size() > 1 && arg[0] == '-';
    name_ = arg;
    // The first equals sign splits, so "--comment=a=b" has the value "a=b".
    const size_t equals = arg.find('=');
    if (isOption_ && arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name_ = arg.substr(0, equals);
      inlineValue_ = arg.substr(equals + 1);
      hasInlineValue_ = true;
    }
    return true;
  }
}

std::string OptionCursor::Value() {
  if (hasInlineValue_) return inlineValue_;
  if (next_ == args_.size()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, name_ + " needs a value"};
  // Takes the next argument whatever it looks like, even one that begins with a dash.
  return args_[next_++];
}

void OptionCursor::NoValue() const {
  if (hasInlineValue_) throw CommandFailure{RESULT_INVALID_ARGUMENTS, name_ + " takes no value"};
}

void OptionCursor::Unknown() const {
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, "unknown option '" + name_ + "' (see 'vzn --help')"};
}

}  // namespace vzn::cli
