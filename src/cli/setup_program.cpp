/*
 * Cuts the program name out of a setting's text, gives it the engine's separators and looks for it
 * among the walked files. NormalizeProgram has to run first: stored names are separated by '\', so
 * a program still written with other separators would match none of them in CheckAmongFiles.
 */
#include "cli/setup_program.h"

#include "archive/payload_layout.h"
#include "cli/command.h"
#include "fs/file.h"
#include "shell/payload_locator.h"
#include "sys/text.h"

namespace vzn::cli {
namespace {

// The program that the stub starts or awaits: in mode 2 what comes before
// the text's first bar, otherwise the whole text.
std::string ProgramOf(std::string text, int32_t mode) {
  if (mode != MODE_SETUP_PROGRAM) return text;
  char parameters[PATH_BUFFER_SIZE];
  SplitAtBar(&text[0], parameters);
  // Built from c_str(), the result ends at the first NUL, so nothing behind the cut stays in its
  // length.
  return text.c_str();
}

}  // namespace

void NormalizeProgram(std::string* text, const char* option, int32_t mode) {
  const std::string program = ProgramOf(*text, mode);
  // Outside mode 2 the bar is part of the program, and a leading one is refused all the same.
  if (program.empty() || program[0] == '|')
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, std::string(option) + ": no program name before the bar"};
  *text = ToEnginePath(program) + text->substr(program.size());
}

void CheckAmongFiles(const std::string& text, const char* option, int32_t mode,
                     const std::vector<SourceItem>& items, TextEncoding encoding) {
  std::string program = ProgramOf(text, mode);
  const bool anyCase = encoding == TextEncoding::Windows1252;
  if (anyCase) UpperCaseText(&program[0]);
  for (const SourceItem& item : items) {
    std::string name = item.name;
    if (anyCase) UpperCaseText(&name[0]);
    if (!item.directory && name == program) return;
  }
  // ProgramOf runs again because program may be in upper case by now; the message shows the name
  // as typed.
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, std::string(option) + ": '" + ProgramOf(text, mode) +
                                        "' is not among the installer's files (name it as stored: the path "
                                        "under a PATH as given)"};
}

}  // namespace vzn::cli
