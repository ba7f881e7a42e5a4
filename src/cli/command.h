#pragma once
// What every `vzn` command shares: its arguments, and the one way it fails.
#include <string>
#include <vector>
#include "sys/result_code.h"

namespace vzn::cli {

using Arguments = std::vector<std::string>;

// A failed command: a result code of the engine's table and a message.
// main() prints "error <code>: <message>" and exits with the code's exit status.
struct CommandFailure {
  int code;
  std::string message;
};

int RunHash(const Arguments& args);
int RunList(const Arguments& args);
int RunTest(const Arguments& args);
int RunExtract(const Arguments& args);
int RunCreate(const Arguments& args);
int RunSfx(const Arguments& args);
int RunKeygen(const Arguments& args);
int RunCert(const Arguments& args);

// Paths on the command line are the system's; the engine's are '\'-separated.
std::string ToEnginePath(const std::string& nativePath);
// An engine path as the system writes it, for messages.
std::string ToNativePath(const std::string& enginePath);
// The absolute form of an engine path, "." and ".." resolved by text alone.
// The engine gets absolute paths: it creates missing folders from the second
// path component on, and it compares output paths with the archive's path.
std::string AbsoluteEnginePath(const std::string& enginePath);
// The absolute path in a form that is equal for equal files (upper case on
// Windows, where case does not count).
std::string PathIdentity(const std::string& enginePath);

}  // namespace vzn::cli
