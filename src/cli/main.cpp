// vzn: build, inspect and extract archives and installers.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "cli/command.h"
#include "shell/result_codes.h"

namespace vzn::cli {
namespace {

const char USAGE[] =
    "usage: vzn COMMAND [OPTIONS] ...\n"
    "\n"
    "commands:\n"
    "  hash [--algo crc32|md5|sha256|sha512] FILE...\n"
    "      print a digest of each FILE (default sha256). CRC-32 and MD5 are\n"
    "      the commonly published values. SHA-256 and SHA-512 are computed as\n"
    "      the archive format computes them: for messages of 55 bytes modulo\n"
    "      64 (SHA-256) or 111 bytes modulo 128 (SHA-512) they differ from the\n"
    "      published algorithms; for every other length they agree.\n"
    "\n"
    "options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "exit status: 0 success, 4 damaged data or checksum, 5 access, 6 disk full,\n"
    "7 memory, 8 other, 9 stopped. On failure one line on standard error reads\n"
    "\"error <CODE>: <message>\".\n";

using Command = int (*)(const Arguments&);

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"hash", RunHash},
  };
  return commands;
}

int Run(int argc, char** argv) {
  if (argc < 2) throw CommandFailure{USAGE_ERROR, "no command given (see 'vzn --help')"};
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("vzn %s\n", VZN_VERSION);
    return 0;
  }
  auto command = Commands().find(name);
  if (command == Commands().end()) throw CommandFailure{USAGE_ERROR, "unknown command '" + name + "' (see 'vzn --help')"};
  Arguments args(argv + 2, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
  }
  return command->second(args);
}

}  // namespace
}  // namespace vzn::cli

int main(int argc, char** argv) {
  try {
    return vzn::cli::Run(argc, argv);
  } catch (const vzn::cli::CommandFailure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "error %d: %s\n", failure.code, failure.message.c_str());
    return vzn::ExitCodeFor(failure.code);
  }
}
