#pragma once
// What every `vzn` command shares: its arguments, and the one way it fails.
#include <string>
#include <vector>

namespace vzn::cli {

using Arguments = std::vector<std::string>;

// A failed command: a result code of the engine's table and a message.
// main() prints "error <code>: <message>" and exits with the code's exit status.
struct CommandFailure {
  int code;
  std::string message;
};

// Result code for a command line that cannot be understood.
constexpr int USAGE_ERROR = 32773;

int RunHash(const Arguments& args);

// Paths on the command line are the system's; the engine's are '\'-separated.
std::string ToEnginePath(const std::string& nativePath);

}  // namespace vzn::cli
