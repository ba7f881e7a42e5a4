#pragma once
// The person at the console. The tool asks questions only when standard input
// is a terminal and draws progress only when standard error is one, so that
// scripts and pipes never wait for an answer or receive control characters.
#include <string>

namespace vzn::cli {

bool InputIsTerminal();
bool ErrorIsTerminal();
// Columns of the terminal behind standard error; 80 when unknown.
int TerminalWidth();
// Shows prompt on the terminal and reads one line (without its end); with echo
// off, what is typed stays hidden. False when no terminal can be opened or
// the input ends.
bool ReadTerminalLine(const std::string& prompt, bool echo, std::string* line);

}  // namespace vzn::cli
