// Installers made from the built stub, started as programs of their own: the
// whole way from the payload to the exit code. A stub too large to carry a
// payload (the sanitizer build's) has nothing to test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_reader.h"
#include "fs/path.h"
#include "shell/installer_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vzn {
namespace {

using testing::StandInParameters;
using testing::TempFolder;

// Bytes kept free for the language text and settings, so that SetUp can tell whether the archive
// header would still start within ARCHIVE_SCAN_LIMIT.
constexpr size_t PAYLOAD_ROOM = 16384;

// Goes from the test program's own folder two levels up and down into src, so the result depends
// on the build tree's layout. Backslashes serve on POSIX too, because the path is read through
// OpenFile.
std::string StubPath() {
  char own[PATH_BUFFER_SIZE];
  char folder[PATH_BUFFER_SIZE];
  EXPECT_TRUE(GetModulePath(own, sizeof own));
  CopyDirectoryPart(own, folder);
#ifdef _WIN32
  return std::string(folder) + "..\\..\\src\\stub\\vznsfx.exe";
#else
  return std::string(folder) + "..\\..\\src\\stub\\vznsfx";
#endif
}

// An installer started as a program: no command line, no terminal, its
// output into a file.
class StartedInstaller {
 public:
  StartedInstaller(const std::string& program, const std::string& output) {
#ifdef _WIN32
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // CreateProcessA needs a writable command line, and the quotes keep a path with spaces as one
    // argument.
    std::string command = "\"" + program + "\"";
    (void)output;
    if (CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process_)) {
      CloseHandle(process_.hThread);
    }
#else
    // Both paths are built before fork, so the child needs nothing but system calls until execl
    // replaces it.
    const std::string native = TempFolder::Native(program).string();
    const std::string outputFile = TempFolder::Native(output).string();
    child_ = fork();
    if (child_ == 0) {
      // The new session also gives the child a process group whose id is its own pid, which lets
      // Signal reach the group through -child_.
      setsid();  // away from any terminal: nobody to ask
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execl(native.c_str(), native.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves without running the test program's exit handlers
      // or flushing its copied buffers a second time.
      _exit(127);
    }
#endif
  }

  // The exit code, as the system reports it.
  long Wait() {
#ifdef _WIN32
    if (process_.hProcess == nullptr) return -1000;
    WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    CloseHandle(process_.hProcess);
    process_.hProcess = nullptr;
    return static_cast<long>(code);
#else
    int status = 0;
    // -1000 covers a failed fork, where child_ is -1, and a second Wait, where it is 0.
    if (child_ <= 0 || waitpid(child_, &status, 0) != child_) return -1000;
    // Signal has to come before Wait: from here on child_ is 0, and kill would address the
    // caller's own process group.
    child_ = 0;
    // A death by signal comes back negative, so it can't be mistaken for an exit code: exiting
    // with 9 gives 9, while death by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
#endif
  }

#ifndef _WIN32
  // To the installer alone, or to its group as a terminal's Ctrl-C goes.
  void Signal(int signal, bool toGroup) const { kill(toGroup ? -child_ : child_, signal); }
#endif

 private:
#ifdef _WIN32
  PROCESS_INFORMATION process_ = {};
#else
  pid_t child_ = 0;
#endif
};

class VznsfxTest : public testing::InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    stub_ = testing::ReadWholeFile(StubPath());
    // ReadWholeFile reports trouble as a short text, such as the 9 characters of "(no file)", so
    // the size check also catches a missing stub.
    ASSERT_GT(stub_.size(), 1000u) << StubPath();
    // The language text and the settings come before the archive header.
    if (stub_.size() + PAYLOAD_ROOM >= ARCHIVE_SCAN_LIMIT)
      GTEST_SKIP() << "this build's stub (" << stub_.size() << " bytes) cannot carry a payload";
  }

  void Make(const SfxSettingsValues& settings, const std::string& archive) {
    testing::WriteInstaller(Installer(), settings, archive, stub_);
    // On POSIX execl refuses a file without execute permission; add keeps the other permission
    // bits as they are.
    std::filesystem::permissions(TempFolder::Native(Installer()), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  StartedInstaller Start() { return StartedInstaller(Installer(), Output()); }
  long Run(const SfxSettingsValues& settings, const std::string& archive) {
    Make(settings, archive);
    return Start().Wait();
  }
  long Run(const SfxSettingsValues& settings) { return Run(settings, testing::ArchiveBytes(WithStandIn())); }

  std::string Output() const { return folder_.Path("output.txt"); }
  std::string Shown() const { return testing::ReadWholeFile(Output()); }

  std::string stub_;
};

TEST_F(VznsfxTest, ASilentInstallerRunsItsSetupInAFreshFolderAndRemovesIt) {
  const std::string record = folder_.Path("record.txt");
  EXPECT_EQ(Run(testing::SilentSetup(testing::STAND_IN_NAME,
                                     StandInParameters({"record", testing::NativeText(record), "a b"}))),
            0);
  std::ifstream in(TempFolder::Native(record));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::filesystem::path(lines[0]).filename(), "Temp");
  // The first recorded line is a folder like tmp/x/Temp, so two steps up must give tmp. canonical
  // resolves links in the expected path, which would otherwise differ in spelling from a resolved
  // one.
  EXPECT_EQ(std::filesystem::path(lines[0]).parent_path().parent_path(),
            std::filesystem::canonical(TempFolder::Native(folder_.Path("tmp"))));
  EXPECT_EQ(lines[1], "[a b]");
  EXPECT_TRUE(LeftInTemp().empty());
#ifndef _WIN32
  EXPECT_EQ(Shown(), "") << "a silent run prints nothing";
#endif
}

TEST_F(VznsfxTest, SilentFailuresEndWithTheirExitCodesAndLeaveNoFolder) {
  EntryDescription damaged = FileEntry("broken.bin", "contents");
  damaged.crc = 1;
  const SfxSettingsValues exits = testing::SilentSetup(testing::STAND_IN_NAME, StandInParameters({"exit"}));
  EXPECT_EQ(Run(exits, testing::ArchiveBytes(WithStandIn({damaged}))), 4);
  EXPECT_EQ(Run(testing::SilentSetup("missing.exe")), 8);
  EXPECT_TRUE(LeftInTemp().empty());
}

#ifndef _WIN32
TEST_F(VznsfxTest, WithoutATerminalAWindowRunInstallsWithoutAsking) {
  SfxSettingsValues settings = testing::SilentSetup(testing::STAND_IN_NAME, "exit");
  settings.silent = 0;
  settings.promptText = "Just so you know";  // needs no answer
  EXPECT_EQ(Run(settings), 0);
  EXPECT_EQ(Shown(), "");

  settings.setupProgram = "missing.sh";
  EXPECT_EQ(Run(settings), 8);
  EXPECT_EQ(Shown(), "Entry 43\n") << "the final message";
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(VznsfxTest, InterruptAndTerminationStopTheRunLikeCancel) {
  const struct {
    int signal;
    bool toGroup;
  } cases[] = {{SIGINT, true}, {SIGINT, false}, {SIGTERM, false}};
  for (const auto& c : cases) {
    const std::string marker = "\\dev\\null";  // the setup outlives the installer
    Make(testing::SilentSetup(testing::STAND_IN_NAME,
                              StandInParameters({"sleep", "4000", testing::NativeText(marker)})),
         testing::ArchiveBytes(WithStandIn()));
    StartedInstaller installer = Start();
    // Once the setup runs, the installer waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The temporary folder appears once the run has begun, and the pause after the loop leaves
    // time for the setup to start. If the deadline passes, the signal is sent anyway and the exit
    // code decides.
    while (LeftInTemp().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    installer.Signal(c.signal, c.toGroup);
    // 9 means that the installer handled the signal and exited by itself; had SIGTERM killed it,
    // Wait would return -15.
    EXPECT_EQ(installer.Wait(), 9) << c.signal << c.toGroup;
    EXPECT_TRUE(LeftInTemp().empty()) << c.signal << c.toGroup;
  }
}

TEST_F(VznsfxTest, AProgramWithoutPayloadSaysSoAndEndsWithMinusOne) {
  ASSERT_TRUE(testing::WriteWholeFile(Installer(), stub_));
  std::filesystem::permissions(TempFolder::Native(Installer()), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  // The exit code -1 arrives as 255, because POSIX passes on only the low 8 bits of an exit
  // status: -1 & 0xFF = 255.
  EXPECT_EQ(Start().Wait(), 255);
  EXPECT_NE(Shown().find("Could not locate meta data."), std::string::npos) << Shown();
}
#endif

}  // namespace
}  // namespace vzn
