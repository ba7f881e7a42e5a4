#include "sys/process_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "sys/environment.h"
#include "sys/text.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#endif

namespace vzn {
namespace {

std::string OwnPath() {
  char path[1024];
  EXPECT_TRUE(GetModulePath(path, sizeof path));
  return path;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ProcessWatchTest, FindsThisProgramByItsPathInAnyCase) {
  const std::string own = OwnPath();
  EXPECT_TRUE(IsProcessRunning(own.c_str())) << own;
  EXPECT_TRUE(IsProcessRunning(Lowered(own).c_str()));
  char upper[1024];
  own.copy(upper, own.size());
  upper[own.size()] = '\0';
  UpperCaseText(upper);
  EXPECT_TRUE(IsProcessRunning(upper));
}

TEST(ProcessWatchTest, MadeUpPathsAreNotRunning) {
  const std::string own = OwnPath();
  const std::string folder = own.substr(0, own.rfind('\\') + 1);
  for (const std::string& path :
       {folder + "no_such_setup.exe", own + "x", own.substr(0, own.size() - 1), std::string(),
        folder, std::string(2000, 'a')})
    EXPECT_FALSE(IsProcessRunning(path.c_str())) << path;
}

#ifndef _WIN32
// An interpreter runs the script: the script's path is on its command line.
class ScriptWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (std::filesystem::temp_directory_path() / "vzn_watch_XXXXXX").string();
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    folder_ = folder;
    std::ofstream(folder_ / "setup.sh") << "sleep 30\n:\n";  // ':' keeps sh from exec'ing sleep
    script_ = Engine(folder_ / "setup.sh");
  }

  void TearDown() override {
    if (child_ > 0) Stop();
    std::filesystem::remove_all(folder_);
  }

  // The shell and the sleep that it waits for.
  void Stop() {
    kill(-child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  static std::string Engine(const std::filesystem::path& path) {
    std::string text = path.string();
    for (char& c : text)
      if (c == '/') c = '\\';
    return text;
  }

  // Runs "/bin/sh argument" in workingFolder.
  void StartShell(const std::string& argument, const std::filesystem::path& workingFolder) {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      setpgid(0, 0);
      if (chdir(workingFolder.c_str()) == 0)
        execl("/bin/sh", "sh", argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(child_, child_);  // whichever of the two runs first
  }

  // Whether the watch gives the running state asked for within the limit.
  static bool RunningWithin(const std::string& path, bool running, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (IsProcessRunning(path.c_str()) != running) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  static bool SeenWithin(const std::string& path, std::chrono::milliseconds limit) {
    return RunningWithin(path, true, limit);
  }

  std::filesystem::path folder_;
  std::string script_;
  pid_t child_ = -1;
};

TEST_F(ScriptWatchTest, FindsAScriptByItsFullPath) {
  StartShell((folder_ / "setup.sh").string(), "/");
  EXPECT_TRUE(SeenWithin(script_, std::chrono::seconds(5)));
  std::string upper = script_;
  UpperCaseText(&upper[0]);
  EXPECT_TRUE(IsProcessRunning(upper.c_str()));
  EXPECT_FALSE(IsProcessRunning(Engine(folder_ / "other.sh").c_str()));
  // A killed copy that the shell forked for sleep but had not yet turned into
  // it still shows the script until the kernel has ended it.
  Stop();
  EXPECT_TRUE(RunningWithin(script_, false, std::chrono::seconds(5))) << "an ended script no longer counts";
}

TEST_F(ScriptWatchTest, ResolvesARelativeScriptPathAgainstTheWorkingFolder) {
  StartShell("./setup.sh", folder_);
  EXPECT_TRUE(SeenWithin(script_, std::chrono::seconds(5)));
}

// Another user's process that names the script does not count: it could hold
// an installer that root runs waiting for ever.
TEST_F(ScriptWatchTest, IgnoresAnotherUsersProcess) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run a process as another user";
  constexpr uid_t kNobody = 65534;
  const std::string script = (folder_ / "setup.sh").string();
  child_ = fork();
  ASSERT_GE(child_, 0);
  if (child_ == 0) {
    setpgid(0, 0);
    // The script is sh's $0: it is on the command line but never read.
    execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
          "/bin/sh", "-c", "sleep 30; :", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child_, child_);
  // Until the other user's sh names the script on its command line.
  const std::string proc = "/proc/" + std::to_string(child_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    std::ifstream cmdline(proc + "/cmdline");
    const std::string text{std::istreambuf_iterator<char>(cmdline), {}};
    struct stat info;
    if (text.find(script) != std::string::npos && stat(proc.c_str(), &info) == 0 &&
        info.st_uid == kNobody)
      break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the other user's process did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(IsProcessRunning(script_.c_str()));
}

TEST_F(ScriptWatchTest, FindsItThroughALinkedFolder) {
  std::filesystem::create_directory_symlink(folder_, folder_ / "alias");
  StartShell((folder_ / "setup.sh").string(), "/");
  EXPECT_TRUE(SeenWithin(Engine(folder_ / "alias" / "setup.sh"), std::chrono::seconds(5)));
}
#endif

}  // namespace
}  // namespace vzn
