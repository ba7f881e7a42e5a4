// The program runs without any shell in between: the parameters become its
// arguments as a shell would split them, but nothing in them is interpreted.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "sys/interrupt_posix.h"
#include "sys/native_path.h"
#include "sys/pause.h"
#include "sys/program_start.h"
#include "sys/shell_words.h"

namespace vzn {

namespace {

// Room for paths and parameter texts well beyond the settings' path-sized
// fields; the words of a text never need more bytes than the text itself.
constexpr size_t kTextSize = 1024;
constexpr int kMaxWords = kTextSize / 2;

// Extracted files carry no execute permission. The file is opened without
// following a link, so only a regular file that is really there changes.
void MakeOwnerExecutable(const char* program) {
  const int file = open(program, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return;
  struct stat info;
  if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) == 0)
    fchmod(file, (info.st_mode & 07777) | S_IXUSR);
  close(file);
}

// A failed exec is reported through a pipe that a successful one closes, so
// that "could not start" is told apart from a program that ends at once.
// Interrupts are held back until the child is known as their receiver, so
// that none arriving meanwhile misses it; the child takes the old mask.
bool Spawn(const char* program, const char* const* arguments, StartedProcess& started) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  sigset_t interrupts, previous;
  InterruptSignals(&interrupts);
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  const pid_t child = fork();
  if (child == 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    execv(program, const_cast<char* const*>(arguments));
    const int error = errno;
    const ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;  // four bytes always fit into the empty pipe
    _exit(127);
  }
  if (child > 0) ForwardInterruptsTo(child);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  int error = 0;
  ssize_t got = -1;
  if (child > 0) {
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
  }
  close(report[0]);
  if (child < 0) return false;
  if (got > 0) {
    ForwardInterruptsTo(0);
    waitpid(child, nullptr, 0);
    return false;
  }
  started.id = child;
  return true;
}

int32_t ExitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

}  // namespace

bool StartProgram(const char* path, const char* parameters, void* /*ownerWindow*/,
                  StartedProcess& started) {
  started = StartedProcess{};
  char program[kTextSize];
  char storage[kTextSize];
  const char* arguments[kMaxWords + 2];
  if (!ToSystemPath(path, program, sizeof program)) return false;
  arguments[0] = program;
  const int count = SplitShellWords(parameters, storage, sizeof storage, arguments + 1, kMaxWords);
  if (count < 0) return false;
  arguments[count + 1] = nullptr;
  MakeOwnerExecutable(program);
  return Spawn(program, arguments, started);
}

// The end is seen before the process is reaped: until then its id stays
// taken, so an interrupt passed on meanwhile cannot reach another process.
bool HasProcessEnded(StartedProcess& started) {
  if (started.id <= 0 || started.ended) return started.ended;
  const pid_t process = static_cast<pid_t>(started.id);
  siginfo_t end = {};
  const int asked = waitid(P_PID, process, &end, WEXITED | WNOHANG | WNOWAIT);
  if (asked == 0 ? end.si_pid != process : errno != ECHILD) return false;
  ForwardInterruptsTo(0);
  int status = 0;
  if (asked == 0 && waitpid(process, &status, 0) == process) started.exitStatus = ExitStatusOf(status);
  started.ended = true;
  return true;
}

// The process's descriptor becomes readable when it ends; a system without
// process descriptors pauses for the whole time instead.
bool WaitForProcessEnd(StartedProcess& started, uint32_t milliseconds) {
  if (started.id <= 0 || HasProcessEnded(started)) {
    PauseMilliseconds(milliseconds);
    return started.ended;
  }
  const int process = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(started.id), 0));
  if (process >= 0) {
    struct pollfd watch = {process, POLLIN, 0};
    poll(&watch, 1, static_cast<int>(milliseconds));
    close(process);
  } else {
    PauseMilliseconds(milliseconds);
  }
  return HasProcessEnded(started);
}

// The pause is cut short by every signal, and the one that stopped the run
// has been passed on; the process ends when it has answered it.
bool SettleStoppedProcess(StartedProcess& started) {
  if (started.id <= 0) return false;
  while (!WaitForProcessEnd(started, 1000)) continue;
  return true;
}

// A process that has ended is reaped; one that still runs is left to itself.
void ReleaseProcess(StartedProcess& started) {
  HasProcessEnded(started);
  started = StartedProcess{};
}

}  // namespace vzn
