/*
 * Reads passwords from the command line, standard input or a file into PasswordOptions.
 * TakePasswordOption picks the source by the option's name, and both indirect sources share
 * FirstLine.
 */
#include "cli/password_option.h"

#include <fstream>
#include <iostream>

#include "cli/command.h"

namespace vzn::cli {
namespace {

// The first line without its end ("\n" or "\r\n"); false when there is none.
bool FirstLine(std::istream& input, std::string* line) {
  // getline fails only when nothing at all could be read, so a blank line succeeds as the empty
  // password and a last line without a line end still counts.
  if (!std::getline(input, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

std::string FromStandardInput(const std::string& option) {
  std::string line;
  // Each call takes one more line: with "-p - --dir-password -" the first line goes to the files
  // and the second to the directory.
  if (!FirstLine(std::cin, &line))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, option + " -: standard input holds no line"};
  return line;
}

std::string FromFile(const std::string& option, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CommandFailure{5, option + ": cannot read '" + path + "'"};
  std::string line;
  if (!FirstLine(file, &line)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, option + ": '" + path + "' holds no line"};
  return line;
}

std::string FromArgument(OptionCursor& cursor) {
  const std::string value = cursor.Value();
  return value == "-" ? FromStandardInput(cursor.Name()) : value;
}

}  // namespace

bool TakePasswordOption(OptionCursor& cursor, PasswordOptions* passwords) {
  const std::string& name = cursor.Name();
  // Value is called only once a name has matched, so after false the cursor has not moved and the
  // caller can try its other options.
  if (name == "-p" || name == "--password") passwords->file = FromArgument(cursor);
  else if (name == "--password-file") passwords->file = FromFile(name, cursor.Value());
  else if (name == "--dir-password") passwords->directory = FromArgument(cursor);
  else if (name == "--dir-password-file") passwords->directory = FromFile(name, cursor.Value());
  else return false;
  return true;
}

}  // namespace vzn::cli
