// vzn: build, inspect and extract archives and installers.
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "cli/command.h"
#include "cli/shown_text.h"
#include "sys/result_code.h"

namespace vzn::cli {
namespace {

// One string, joined by the language from adjacent literals, so each line has to carry its own \n
// or it runs into the next. Run prints it with fputs, which adds no line end and does not read it
// as a format, so a percent sign would need no doubling here; quotes and backslashes still need
// their escapes. Nothing ties this text to the table in Commands(): a command that is added,
// renamed or removed there must be changed here by hand. The closing lines describe what
// ReportFailure prints and returns, and have to follow it.
const char USAGE[] =
    "usage: vzn COMMAND [OPTIONS] ...\n"
    "\n"
    "commands:\n"
    "  list [--json] [-p PW] [--dir-password PW] [--master-key FILE] [--require-signature] ARCHIVE\n"
    "      show the entries: name, size, packed size, method, date, attributes,\n"
    "      CRC-32 (as 'hash --algo crc32' prints it; for method 5 that of the\n"
    "      method's parameters and the file) and encryption. --json prints\n"
    "      one object: {archive: {solid, multiVolume, encryptedHeaders, comment,\n"
    "      signature: {verified, signer, signerKey, signedAt}}, entries: [{name, directory,\n"
    "      size, packedSize, method, version, crc, attributes, modified,\n"
    "      encryption}]}.\n"
    "  test [-p PW] [--dir-password PW] [--master-key FILE] [--require-signature] ARCHIVE\n"
    "      check the signature of every volume (\"signature: verified, signed by\n"
    "      NAME (key FINGERPRINT) at TIME\" or \"signature: none\"), decode and\n"
    "      check every entry; report each damaged one and a summary. The signer's\n"
    "      FINGERPRINT is the SHA-256 of its public-key file: compare it, since a\n"
    "      NAME can be copied from another certificate. --master-key: the 258-byte\n"
    "      public key that signer certificates must come from, instead of the\n"
    "      built-in one. --require-signature (list, test, extract): refuse an\n"
    "      archive that is not verified-signed.\n"
    "  extract [-o DIR] [-p PW] [--dir-password PW] [--master-key FILE] [--require-signature]\n"
    "          [--overwrite MODE] [--flat] [--no-space-check]\n"
    "          ARCHIVE [PATTERN...]\n"
    "      check the signature as test does, then extract the entries that match a PATTERN ('*' and '?'; default *.*)\n"
    "      under DIR (default: the current folder) with their stored paths, or\n"
    "      without them (--flat). MODE for existing files: always (default),\n"
    "      never, newer (only when the entry is newer), ask (needs a terminal).\n"    "      A name that cannot become a file here (it would leave DIR, or the\n"
    "      system does not allow it) is not written; the others are, and the\n"
    "      command fails naming the first such entry. Before writing, the\n"
    "      size of the selected entries is compared with the free space of DIR;\n"
    "      when they do not fit nothing is written and the command fails with\n"
    "      the disk-full status (--no-space-check leaves the check out).\n"
    "  create [-m METHOD] [--level N] [--dict SIZE] [-T N] [--solid|--no-solid] [--verify]\n"
    "         [-p PW [--aes 128|256]] [--dir-password PW] [--volume-size SIZE]\n"
    "         [--comment TEXT] [--sign KEY --cert CERT [--digest sha512|sha256|md5]]\n"
    "         [-C DIR] ARCHIVE PATH...\n"
    "      store each PATH (a file, or a folder with everything in it) under\n"
    "      its relative name; an absolute PATH, or one with '..', under its\n"
    "      last component (/some/folder as folder\\...). -C DIR: relative\n"
    "      PATHs start from DIR (-C DIR . stores what DIR holds). A link to a\n"
    "      file is stored as the file; links to folders are not followed. A\n"
    "      name that Windows cannot hold (':', CON, a final dot or space) is\n"
    "      stored with a warning. ARCHIVE is written beside its final name and\n"
    "      renamed into place when complete; ARCHIVE as one of the PATHs is\n"
    "      refused. METHOD: auto (default) chooses per file: 5 for\n"
    "      WAV files of 8- or 16-bit PCM, LZ for the rest (with the x86 call\n"
    "      filter for executables); 0 or store stores; 1 to 4 are LZ, which\n"
    "      decode alike (auto numbers it by level: 1-2, 3-5, 6-7, 8-9); 5 codes\n"
    "      every file as sound (a file that is no such WAV as 8-bit samples).\n"
    "      A file that its method does not make smaller is stored, except\n"
    "      within a solid run. Method 5 works in memory: files of 1 GiB or\n"
    "      more get LZ (with -m 5, are stored); LZ takes files of any size\n"
    "      with bounded memory. Every compressed entry is decoded again\n"
    "      before it is written. --level 1 (fastest) to\n"
    "      9 (smallest), default 6. --dict: the LZ window, a power of two from\n"
    "      32K to 4M (default 4M). -T, --threads N: compress on N threads (1 to\n"
    "      256, default one per processor): independent files at once, and a\n"
    "      solid run or a large file in pieces of 4 MiB at once; the archive is\n"
    "      the same byte for byte whatever N is. Each thread holds about\n"
    "      55 MB at the default level and 80 MB at level 9, besides\n"
    "      the files in flight. --solid: each file continues the window of\n"
    "      the files before it (the default of sfx; --no-solid, the default\n"
    "      of create: each file starts afresh). --verify: extract the written\n"
    "      archive (as extract does) into a temporary folder and compare every\n"
    "      file with its source; one that differs fails the command and removes\n"
    "      the archive. -p encrypts the files (AES-256 unless --aes 128),\n"
    "      --dir-password hides the list of entries, --volume-size splits the\n"
    "      archive into volumes ARCHIVE, .001, .002, ... of at most SIZE bytes\n"
    "      (K, M and G multiply by 1024).\n"
    "      --sign KEY --cert CERT [--digest sha512|sha256|md5] signs the archive\n"
    "      (of a volume set, the last volume; of an installer, the whole file)\n"
    "      with a key from keygen certified by cert (default digest sha512).\n"
    "  sfx [create options] [--stub windows|windows-x64|posix|FILE]\n"
    "      [--setup PROGRAM[|PARAMS]] [--watch NAME] [--silent] [--pass-exit-code]\n"
    "      [--welcome TEXT] [--prompt TEXT] [--prompt-caption TEXT]\n"
    "      [--prompt-style STYLE] [--info TEXT] [--mode N] [--run-command TEXT]\n"
    "      [--target-folder DIR] [--overwrite-silently] [--lang en|de|FILE]\n"
    "      [--icon FILE.ico] [--product NAME] [--product-version X.Y.Z]\n"
    "      [--company NAME] -o INSTALLER PATH...\n"
    "      build an installer: the stub program (default windows, the i686\n"
    "      build; named stubs come from VZN_STUB_DIR when set, else from\n"
    "      PREFIX/lib/vzn for vzn in PREFIX/bin, from beside vzn or from the\n"
    "      build tree; a FILE is a Windows stub when it begins with MZ), the\n"
    "      language table, the settings and an archive of the\n"
    "      PATHs made as create makes it, but solid unless --no-solid is given\n"
    "      (an installer extracts every file). The installer extracts into a new\n"
    "      temporary folder, starts PROGRAM there (as stored, e.g. dir/setup.exe)\n"
    "      with PARAMS, awaits NAME (default PROGRAM) and removes the folder.\n"
    "      --silent: no window and none of the installer's own questions.\n"
    "      --pass-exit-code: a successful run ends with the setup program's\n"
    "      exit status instead of 0.\n"
    "      --welcome: the window's text; --info: shown by its Info button;\n"
    "      --prompt: a question at start, STYLE ok, yes-no or ok-cancel (0, 1,\n"
    "      2). --mode 0 takes PARAMS from --run-command's text after its bar\n"
    "      instead, needs --watch, and with --overwrite-silently replaces\n"
    "      files without asking; --target-folder is where the overwrite\n"
    "      question looks for existing files. Texts are UTF-8 (a Windows stub\n"
    "      gets them in code page 1252); the archive must begin within the\n"
    "      installer's first 196608 bytes. Windows stubs only: --icon puts\n"
    "      every image of FILE.ico (at most 32, each up to 256x256 and 1 MiB)\n"
    "      in place of the installer's icon; --product, --product-version and\n"
    "      --company make its version text (defaults: VZN Installer, the\n"
    "      version of vzn, no company).\n"
    "  hash [--algo crc32|md5|sha256|sha512] FILE...\n"
    "      print a digest of each FILE (default sha256). CRC-32 and MD5 are\n"
    "      the commonly published values. SHA-256 and SHA-512 are computed as\n"
    "      the archive format computes them: for messages of 55 bytes modulo\n"
    "      64 (SHA-256) or 111 bytes modulo 128 (SHA-512) they differ from the\n"
    "      published algorithms; for every other length they agree.\n"
    "  keygen -o KEYFILE [--public FILE]\n"
    "      make a 1,024-bit signing key: KEYFILE holds the private key (readable\n"
    "      by its owner only), FILE the 258-byte public key.\n"
    "  cert --master KEYFILE --signer KEYFILE --name NAME -o CERTFILE\n"
    "      certify the signer's key (a public- or private-key file) and NAME\n"
    "      (at most 92 bytes) with the master key; CERTFILE holds the 384\n"
    "      certificate bytes followed by NAME and a zero byte.\n"
    "\n"
    "passwords: -p - and --dir-password - read one line of standard input,\n"
    "--password-file FILE and --dir-password-file FILE the first line of\n"
    "FILE (each without its line end), so that no password shows in the\n"
    "process list; every command that takes -p takes them. An empty line, or\n"
    "-p \"\", is the empty password (also at the prompt); a list of entries\n"
    "needs a password that is not empty. When -p or --dir-password is\n"
    "missing, list, test and extract take VZN_PASSWORD or VZN_DIR_PASSWORD\n"
    "from the environment (when not empty), and ask on the terminal (without\n"
    "echo) when one is attached. Without a terminal\n"
    "nothing is asked: a missing volume or password ends the command. Long\n"
    "operations show a progress bar when standard error is a terminal.\n"
    "\n"
    "names: what list, test and extract print for people shows each control\n"
    "character of a name or comment (and DEL, and U+0080 to U+009F) as \\xHH,\n"
    "its byte in hex, so that no name can move the cursor or rewrite a line;\n"
    "--json keeps names exact. On POSIX ':' is part of a name; on Windows a\n"
    "name that cannot be created there fails with an error naming it, and\n"
    "extract goes on with the other entries.\n"
    "\n"
    "options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "exit status: 0 success, 4 damaged data or checksum (also an archive cut\n"
    "short or an entry whose data ends before its size), 5 access, 6 disk full,\n"
    "7 memory, 8 other, 9 stopped. On failure one line on standard error reads\n"
    "\"error <CODE>: <message>\".\n";

using Command = int (*)(const Arguments&);

// Maps the first argument to the function that carries it out. The map is built on the first call
// and lives until the program ends, so the reference stays valid. Returning a reference also
// matters to Run, which compares an iterator from one call with end() from another: that works
// only because both calls give the same map.
const std::map<std::string, Command>& Commands() {
  // Each function takes the arguments after the command name and returns the exit status of the
  // process. Keys are matched exactly, case included, so "List" is not found. The order of the
  // rows has no effect, since the map sorts them.
  static const std::map<std::string, Command> commands = {
      {"cert", RunCert}, {"create", RunCreate}, {"extract", RunExtract}, {"hash", RunHash},
      {"keygen", RunKeygen}, {"list", RunList}, {"sfx", RunSfx}, {"test", RunTest},
  };
  return commands;
}

// Prints the single error line and returns the status for main to end with. Failures thrown
// anywhere below main meet here, so the throwing code supplies just a code and a message, without
// the "error" prefix or a line end.
int ReportFailure(const CommandFailure& failure) {
  // One line whatever the names in the message hold.
  const std::string message = ShownText(failure.message);
  // Standard output may still hold buffered text. Flushing it first keeps the results printed
  // before the failure ahead of the error line when both streams go to the same place.
  std::fflush(stdout);
  // The message goes in through %s and not as the format itself, since it can contain a percent
  // sign from a file name or an argument.
  std::fprintf(stderr, "error %d: %s\n", failure.code, message.c_str());
  // The line above shows the full code, but the process ends with the mapped status. The two must
  // stay apart because POSIX passes on only the low 8 bits of an exit status: 9962 returned as it
  // is would arrive as 9962 - 38 * 256 = 234, and a multiple of 256 would look like success.
  return ExitCodeFor(failure.code);
}

// Chooses what to do from the first argument: the help text, the version, or a command from the
// table. Its return value is the exit status. Usage errors are thrown and not printed here, so
// that they get the same error line and status mapping as the failures of the commands.
int Run(int argc, char** argv) {
  // This has to come before argv[1] is read: with argc 1 that element is the null pointer that
  // ends argv, and a std::string cannot be made from it.
  if (argc < 2) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "no command given (see 'vzn --help')"};
  std::string name = argv[1];
  // These words are compared before the table is searched, so a command registered under one of
  // them would never be reached. Help that was asked for is a normal result: it goes to standard
  // output with status 0, whereas a missing command is a failure.
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (name == "--version") {
    // The %s needs VZN_VERSION to be a C string, not a bare number.
    std::printf("vzn %s\n", VZN_VERSION);
    return 0;
  }
  auto command = Commands().find(name);
  // The name is quoted as it was typed, so "vzn lst" gives "unknown command 'lst' (see 'vzn
  // --help')". Control characters in it need no care here, because ReportFailure passes the whole
  // message through ShownText.
  if (command == Commands().end()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "unknown command '" + name + "' (see 'vzn --help')"};
  // Skips the program name and the command: "vzn list a" has argc 3 and leaves the one argument
  // "a". With argc 2 both ends of the range are equal and args is empty, which is left to the
  // command to judge. The object lives until the command returns, which an OptionCursor made over
  // it relies on, since the cursor keeps a reference and no copy.
  Arguments args(argv + 2, argv + argc);
  for (const std::string& arg : args) {
    // Help is looked for in all arguments before the command starts, so "vzn create -h" prints the
    // text without creating anything, and no command has to handle these two options itself. It is
    // the full usage text, not a part for that command. The whole argument must match: "--help=x"
    // goes on to the command.
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
  }
  // The command's own result becomes the exit status unchanged, without passing through
  // ExitCodeFor. A CommandFailure that it throws passes through Run to main.
  return command->second(args);
}

}  // namespace
}  // namespace vzn::cli

// Stands outside the namespaces because the language wants main in the global one. It turns the
// two kinds of exception it knows into an error line and a status; code below it has to report a
// failure as a CommandFailure to get that treatment.
int main(int argc, char** argv) {
  try {
    return vzn::cli::Run(argc, argv);
  } catch (const vzn::cli::CommandFailure& failure) {
    return vzn::cli::ReportFailure(failure);
  } catch (const std::bad_alloc&) {
    // By the time this handler runs the stack is unwound and the destructors of the command's
    // local objects have given their memory back, which leaves room for building the short
    // message. The braces fill a CommandFailure in the order code, message.
    return vzn::cli::ReportFailure({vzn::RESULT_OUT_OF_MEMORY, "not enough memory"});
  }
}
