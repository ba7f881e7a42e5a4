// A stand-in for an installer's setup program on Windows. It writes its
// working directory, the files in it with their sizes, and its arguments to the file named by
// its first argument, one per line, so that a test sees how the installer
// started it. Called with "--relaunch" before that, it starts a copy of
// itself from the same path without the flag and ends at once; the copy
// waits a little before it writes, so that only an installer that awaits the
// copy finds the record. "--linger SECONDS" before the record's name keeps it
// running that long first, as a long setup would; "--exit CODE" there makes
// it end with CODE once it has written the record.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Quoted(const char* argument) { return std::string("\"") + argument + "\""; }

int Relaunch(int argc, char** argv) {
  char program[MAX_PATH];
  if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0) return 3;
  std::string command = Quoted(program);
  for (int i = 2; i < argc; ++i) command += " " + Quoted(argv[i]);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The copy learns from its environment that it is one.
  SetEnvironmentVariableA("VZN_PROBE_RELAUNCHED", "1");
  if (!CreateProcessA(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 4;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int Record(int argc, char** argv, bool relaunched) {
  if (relaunched) Sleep(2000);
  char folder[MAX_PATH];
  if (GetCurrentDirectoryA(MAX_PATH, folder) == 0) return 5;
  FILE* record = std::fopen(argv[1], "w");
  if (record == nullptr) return 6;
  std::fprintf(record, "cwd=%s\n", folder);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        std::fprintf(record, "file=%s %lu\n", found.cFileName, found.nFileSizeLow);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  if (relaunched) std::fprintf(record, "relaunched\n");
  for (int i = 2; i < argc; ++i) std::fprintf(record, "arg=%s\n", argv[i]);
  return std::fclose(record) == 0 ? 0 : 7;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--relaunch") return Relaunch(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--linger") {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
    argv += 2;
    argc -= 2;
  }
  int exitCode = 0;
  if (argc > 2 && std::string(argv[1]) == "--exit") {
    exitCode = std::atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) return 2;
  const bool relaunched = GetEnvironmentVariableA("VZN_PROBE_RELAUNCHED", nullptr, 0) > 0;
  const int recorded = Record(argc, argv, relaunched);
  return recorded != 0 ? recorded : exitCode;
}
