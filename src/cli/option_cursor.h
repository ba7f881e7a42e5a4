#pragma once
// Walks a command's arguments: options (with their values, given as the next
// argument or as --name=value) and the plain arguments between them.
#include <string>

#include "cli/command.h"

namespace vzn::cli {

class OptionCursor {
 public:
  explicit OptionCursor(const Arguments& args) : args_(args) {}

  // Steps to the next argument; false after the last.
  bool Next();
  // An option ("-x", "--name"; without its "=value"). After "--" nothing is.
  bool IsOption() const { return isOption_; }
  const std::string& Name() const { return name_; }
  // The option's value; a usage error when there is none.
  std::string Value();
  // For an option that takes no value: a usage error when one was given.
  void NoValue() const;
  [[noreturn]] void Unknown() const;

 private:
  const Arguments& args_;
  size_t next_ = 0;
  bool optionsEnded_ = false;
  bool isOption_ = false;
  bool hasInlineValue_ = false;
  std::string name_;
  std::string inlineValue_;
};

}  // namespace vzn::cli
