#include "handoff/setup_wait.h"

#include <cstdint>

#include "fs/file.h"
#include "handoff/path_join.h"
#include "sys/environment.h"
#include "sys/pause.h"
#include "sys/process_watch.h"

namespace vzn {

namespace {

static_assert(2 * PATH_BUFFER_SIZE <= AWAITED_PATH_SIZE,
              "a folder and a watched name always make an awaited path");

// Every look walks all processes of the machine; looking without a pause
// would take a processor away from the setup that is awaited.
constexpr uint32_t kLookPause = 25;
constexpr int32_t kPollInterval = 1000;
// A program that the setup started just before ending may not show its path
// to the first look after; a second look after a pause settles it.
constexpr int kLooksAfterEnd = 2;
// Once the setup is seen ending, the one look that follows may be quick.
constexpr uint32_t kSettlePause = 5;

enum class SetupStart { SEEN, GONE, STOPPED };

// The pause between looks ends early when the started process ends, so that
// a setup that is done is noticed at once. True when it ended just now.
bool PauseUntilSetupEnds(StartedProcess* started) {
  if (started == nullptr || started->ended) {
    PauseMilliseconds(kLookPause);
    return false;
  }
  return WaitForProcessEnd(*started, kLookPause);
}

// A setup that ends before the first look, or runs under another name than
// the watched one, would keep the run here for ever; the started process's
// end settles it. The end is noted before each look, so that a copy started
// before the end is seen by that look.
SetupStart AwaitSetupStart(const char* path, StartedProcess* started, SetupWaitHooks& hooks) {
  int looksAfterEnd = 0;
  for (;;) {
    const bool ended = started != nullptr && HasProcessEnded(*started);
    if (IsProcessRunning(path)) return SetupStart::SEEN;
    if (ended && ++looksAfterEnd == kLooksAfterEnd) return SetupStart::GONE;
    hooks.PumpMessages();
    if (hooks.StopRequested()) return SetupStart::STOPPED;
    PauseUntilSetupEnds(started);
  }
}

// A negative difference is a tick counter that went back; it ends the second.
// So does the end of the started process: true then.
bool PumpForASecond(StartedProcess* started, SetupWaitHooks& hooks) {
  const uint32_t start = TickCount();
  for (;;) {
    hooks.PumpMessages();
    const int32_t elapsed = static_cast<int32_t>(TickCount() - start);
    if (elapsed > kPollInterval || elapsed < 0) return false;
    if (PauseUntilSetupEnds(started)) return true;
  }
}

// False when stopped. A setup that hands over to a copy of itself and ends
// keeps the wait going through the copy; right after the started process's
// end the copy is looked for twice, as at the start.
bool AwaitSetupEnd(const char* path, StartedProcess* started, SetupWaitHooks& hooks) {
  for (;;) {
    int looks = PumpForASecond(started, hooks) ? kLooksAfterEnd : 1;
    while (!IsProcessRunning(path)) {
      if (--looks == 0) return true;
      PauseMilliseconds(kSettlePause);
    }
    hooks.PumpMessages();
    if (hooks.StopRequested()) return false;
  }
}

}  // namespace

SetupWaitEnd WaitForSetup(const char* watchName, const char* folder, StartedProcess* started,
                          SetupWaitHooks& hooks, int32_t& waitingForSetup) {
  char path[AWAITED_PATH_SIZE];
  JoinPath(folder, watchName, path, sizeof path);
  waitingForSetup = 1;
  const SetupStart start = AwaitSetupStart(path, started, hooks);
  if (start == SetupStart::STOPPED) return SetupWaitEnd::STOPPED;
  if (start == SetupStart::SEEN) {
    hooks.HideProgressAndMinimise();
    hooks.PumpMessages();
    if (!AwaitSetupEnd(path, started, hooks)) return SetupWaitEnd::STOPPED;
  }
  waitingForSetup = 0;
  return SetupWaitEnd::OVER;
}

}  // namespace vzn
