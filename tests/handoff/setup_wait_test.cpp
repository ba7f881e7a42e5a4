#include "handoff/setup_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "current_folder.h"
#include "fs/temp_folder.h"
#include "handoff/setup_launch.h"
#include "stand_in.h"
#include "sys/environment.h"

namespace vzn {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::StandInParameters;
using testing::TempFolder;

// Counts what the wait asks of the front end; Cancel comes after a number of
// pumps or when the progress is hidden. A wait that would never end is
// cancelled after many pumps, so that a failing test does not hang.
class RecordingHooks : public SetupWaitHooks {
 public:
  void PumpMessages() override {
    if (++pumps == cancelAfterPumps) stop = true;
  }
  void HideProgressAndMinimise() override {
    ++hides;
    if (cancelOnHide) stop = true;
  }

  bool StopRequested() override { return stop; }

  bool stop = false;
  int pumps = 0;
  int hides = 0;
  int cancelAfterPumps = 4000;
  bool cancelOnHide = false;
};

class SetupWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    testing::InstallStandIn(Folder());
  }

  void TearDown() override { ReleaseProcess(started_); }

  std::string Folder() const {
    const std::string root = folder_.Path("");
    return root.substr(0, root.size() - 1);
  }

  void Launch(const std::string& parameters) {
    testing::CurrentFolderScope inFolder(TempFolder::Native(Folder()));
    ASSERT_EQ(LaunchSetupProgram(Folder().c_str(), testing::STAND_IN_NAME, parameters.c_str(),
                                 nullptr, started_),
              RESULT_SUCCESS);
  }

  milliseconds Wait(const char* watchName, const std::string& folder, StartedProcess* started) {
    const auto start = Clock::now();
    end_ = WaitForSetup(watchName, folder.c_str(), started, hooks_, waitingForSetup_);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }

  TempFolder folder_;
  StartedProcess started_ = {};
  RecordingHooks hooks_;
  SetupWaitEnd end_ = SetupWaitEnd::OVER;
  int32_t waitingForSetup_ = 0;
};

// Without the started process the run would wait here for ever.
TEST_F(SetupWaitTest, EndsForASetupThatEndedBeforeTheFirstLook) {
  Launch(StandInParameters({"exit"}));
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!HasProcessEnded(started_) && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(10));
  ASSERT_TRUE(HasProcessEnded(started_));
  Wait(testing::STAND_IN_NAME, Folder(), &started_);
  EXPECT_EQ(end_, SetupWaitEnd::OVER);
  EXPECT_EQ(waitingForSetup_, 0);
  EXPECT_EQ(hooks_.hides, 0);
}

// The copy runs under the watched path and keeps the wait going after the
// started process has ended.
TEST_F(SetupWaitTest, WaitsForASetupThatRelaunchesItself) {
  const std::string marker = folder_.Path("copy_done.txt");
  Launch(StandInParameters({"relaunch", "1500", testing::NativeText(marker)}));
  const milliseconds waited = Wait(testing::STAND_IN_NAME, Folder(), &started_);
  EXPECT_TRUE(std::filesystem::exists(TempFolder::Native(marker))) << "ended before the copy";
  EXPECT_GE(waited.count(), 1400);
  EXPECT_EQ(end_, SetupWaitEnd::OVER);
  EXPECT_EQ(waitingForSetup_, 0);
  EXPECT_EQ(hooks_.hides, 1);
}

TEST_F(SetupWaitTest, CancelBeforeTheSetupAppearsStopsWithPausesBetweenLooks) {
  hooks_.cancelAfterPumps = 5;
  const milliseconds waited = Wait("never_started.exe", Folder(), nullptr);
  EXPECT_EQ(end_, SetupWaitEnd::STOPPED);
  EXPECT_EQ(waitingForSetup_, 1);
  EXPECT_EQ(hooks_.pumps, 5);
  EXPECT_EQ(hooks_.hides, 0);
  EXPECT_GE(waited.count(), 4 * 20) << "looks follow each other without a pause";
}

// This test program is the awaited setup: it runs until the wait is cancelled.
TEST_F(SetupWaitTest, CancelWhileTheSetupRunsStopsAfterTheSecondsPoll) {
  char own[1024];
  ASSERT_TRUE(GetModulePath(own, sizeof own));
  const std::string path = own;
  const size_t slash = path.rfind('\\');
  hooks_.cancelOnHide = true;
  const milliseconds waited = Wait(path.c_str() + slash + 1, path.substr(0, slash), nullptr);
  EXPECT_EQ(end_, SetupWaitEnd::STOPPED);
  EXPECT_EQ(waitingForSetup_, 1);
  EXPECT_EQ(hooks_.hides, 1);
  EXPECT_GE(waited.count(), 1000);
  EXPECT_LT(hooks_.pumps, 200) << "the second's pumping does not spin";
}

}  // namespace
}  // namespace vzn
