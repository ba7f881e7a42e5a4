// The Windows stand-in for a setup program (stand_in.h): this test program,
// started with --stand-in, does the job and ends before any test runs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Starts this program again in the sleep role and returns without waiting, so that the first
// process ends while its copy still runs under the same path.
int Relaunch(const char* milliseconds, const char* marker) {
  char own[MAX_PATH];
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  std::string command =
      std::string("\"") + own + "\" --stand-in sleep " + milliseconds + " \"" + marker + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 1;
  // Closing the handles does not end the copy.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int Record(int count, char** words) {
  FILE* out = std::fopen(words[0], "w");
  if (out == nullptr) return 1;
  char folder[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, folder);
  std::fprintf(out, "%s\n", folder);
  // Word 0 is the output file. The brackets keep empty arguments and spaces visible.
  for (int i = 1; i < count; ++i) std::fprintf(out, "[%s]\n", words[i]);
  std::fclose(out);
  return 0;
}

// The marker is written only after the delay, so its presence shows that the full time has passed.
int Sleep(const char* milliseconds, const char* marker) {
  ::Sleep(static_cast<DWORD>(std::atoi(milliseconds)));
  FILE* out = std::fopen(marker, "w");
  if (out == nullptr) return 1;
  std::fputs("done\n", out);
  std::fclose(out);
  return 0;
}

// words: what follows --stand-in.
int RunStandIn(int count, char** words) {
  if (count >= 1 && std::strcmp(words[0], "exit") == 0) return 0;
  if (count >= 3 && std::strcmp(words[0], "sleep") == 0) return Sleep(words[1], words[2]);
  if (count >= 3 && std::strcmp(words[0], "relaunch") == 0) return Relaunch(words[1], words[2]);
  if (count >= 2 && std::strcmp(words[0], "record") == 0) return Record(count - 1, words + 1);
  return 2;
}

const bool kStandInChecked = [] {
  if (__argc >= 2 && std::strcmp(__argv[1], "--stand-in") == 0)
    ExitProcess(static_cast<UINT>(RunStandIn(__argc - 2, __argv + 2)));
  return true;
}();

}  // namespace
