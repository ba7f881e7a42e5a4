// The process watch on Linux: a walk of /proc. A process counts when its
// executable, or a path on its command line (the script that an interpreter
// runs), is the awaited path. Paths are compared in the engine's '\' form and
// upper-cased, as the Windows build compares them. A process whose executable
// cannot be read (another user's, a kernel thread, one that has ended or
// vanished during the walk) does not count, as on Windows, where such a
// process cannot be opened. Only the processes of the installer's own real
// user count: another user's process that names the awaited path must not
// hold an installer (one run by root above all) waiting for ever.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/native_path.h"
#include "sys/process_watch.h"
#include "sys/text.h"

namespace vzn {

namespace {

// The awaited path as given, and with the links of its folder resolved, which
// is how /proc names executables; both upper-cased in the '\' form.
struct AwaitedPaths {
  char given[AWAITED_PATH_SIZE];
  char resolved[AWAITED_PATH_SIZE];
};

void MakeComparable(char* path) {
  FromSystemPath(path);
  UpperCaseText(path);
}

bool Matches(char* systemPath, const AwaitedPaths& awaited) {
  MakeComparable(systemPath);
  return std::strcmp(systemPath, awaited.given) == 0 ||
         std::strcmp(systemPath, awaited.resolved) == 0;
}

bool ResolveFolder(const char* systemPath, char* out) {
  const char* slash = std::strrchr(systemPath, '/');
  if (slash == nullptr || slash == systemPath) return false;
  char folder[AWAITED_PATH_SIZE];
  std::memcpy(folder, systemPath, static_cast<size_t>(slash - systemPath));
  folder[slash - systemPath] = '\0';
  char real[PATH_MAX];
  if (realpath(folder, real) == nullptr) return false;
  const int length = std::snprintf(out, AWAITED_PATH_SIZE, "%s%s", real, slash);
  return length > 0 && length < AWAITED_PATH_SIZE;
}

bool PrepareAwaited(const char* path, AwaitedPaths& awaited) {
  if (!ToSystemPath(path, awaited.given, sizeof awaited.given)) return false;
  if (!ResolveFolder(awaited.given, awaited.resolved))
    std::memcpy(awaited.resolved, awaited.given, sizeof awaited.given);
  MakeComparable(awaited.given);
  MakeComparable(awaited.resolved);
  return true;
}

bool IsProcessId(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// False when the link cannot be read; an empty text when it is too long to
// match anything.
bool ReadProcessLink(const char* pid, const char* leaf, char* out) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%s/%s", pid, leaf);
  const ssize_t length = readlink(link, out, AWAITED_PATH_SIZE);
  if (length < 0) return false;
  out[length < AWAITED_PATH_SIZE ? length : 0] = '\0';
  return true;
}

// Goes through the NUL-separated arguments of one process's command line.
class CommandLineScan {
 public:
  CommandLineScan(const char* pid, const AwaitedPaths& awaited) : pid_(pid), awaited_(awaited) {}

  bool Run() {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%s/cmdline", pid_);
    const int file = open(link, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char chunk[512];
    ssize_t got;
    while (!found_ && ((got = read(file, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)))
      for (ssize_t i = 0; i < got && !found_; ++i) Take(chunk[i]);
    close(file);
    if (!found_) EndArgument();  // a last argument without its terminator
    return found_;
  }

 private:
  void Take(char c) {
    if (c == '\0') {
      EndArgument();
    } else if (length_ + 1 < sizeof argument_) {
      argument_[length_++] = c;
    } else {
      tooLong_ = true;
    }
  }

  void EndArgument() {
    argument_[length_] = '\0';
    if (length_ > 0 && !tooLong_) found_ = ArgumentMatches();
    length_ = 0;
    tooLong_ = false;
  }

  // A relative path is taken from the process's working folder.
  bool ArgumentMatches() {
    if (argument_[0] == '/') return Matches(argument_, awaited_);
    const char* relative = argument_;
    while (relative[0] == '.' && relative[1] == '/') relative += 2;
    if (!KnowsFolder()) return false;
    char path[AWAITED_PATH_SIZE];
    const int length = std::snprintf(path, sizeof path, "%s/%s", folder_, relative);
    return length > 0 && length < AWAITED_PATH_SIZE && Matches(path, awaited_);
  }

  // The working folder, read once for all of the process's arguments.
  bool KnowsFolder() {
    if (folderState_ == FOLDER_UNREAD)
      folderState_ = ReadProcessLink(pid_, "cwd", folder_) && folder_[0] != '\0' ? FOLDER_KNOWN
                                                                                 : FOLDER_UNKNOWN;
    return folderState_ == FOLDER_KNOWN;
  }

  enum FolderState { FOLDER_UNREAD, FOLDER_KNOWN, FOLDER_UNKNOWN };

  const char* pid_;
  const AwaitedPaths& awaited_;
  char argument_[AWAITED_PATH_SIZE];
  char folder_[AWAITED_PATH_SIZE];
  FolderState folderState_ = FOLDER_UNREAD;
  size_t length_ = 0;
  bool tooLong_ = false;
  bool found_ = false;
};

// The owner of /proc/PID is the user that the process runs as.
bool IsOwnProcess(const char* pid) {
  char folder[64];
  std::snprintf(folder, sizeof folder, "/proc/%s", pid);
  struct stat info;
  return stat(folder, &info) == 0 && info.st_uid == getuid();
}

bool ProcessRuns(const char* pid, const AwaitedPaths& awaited) {
  if (!IsOwnProcess(pid)) return false;
  char executable[AWAITED_PATH_SIZE];
  if (!ReadProcessLink(pid, "exe", executable)) return false;
  return Matches(executable, awaited) || CommandLineScan(pid, awaited).Run();
}

}  // namespace

bool IsProcessRunning(const char* path) {
  AwaitedPaths awaited;
  if (!PrepareAwaited(path, awaited)) return false;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(processes);
    if (entry == nullptr) break;
    found = IsProcessId(entry->d_name) && ProcessRuns(entry->d_name, awaited);
  }
  closedir(processes);
  return found;
}

}  // namespace vzn
