#include "handoff/setup_launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "current_folder.h"
#include "fs/temp_folder.h"
#include "stand_in.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::NativeText;
using testing::StandInParameters;
using testing::TempFolder;

class SetupLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    testing::InstallStandIn(Folder());
  }

  void TearDown() override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (started_.id != 0 && !HasProcessEnded(started_) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReleaseProcess(started_);
  }

  // The extraction folder, without its trailing backslash.
  std::string Folder() const {
    const std::string root = folder_.Path("");
    return root.substr(0, root.size() - 1);
  }

  ResultCode Launch(const char* program, const std::string& parameters) {
    // The scope object must stand until the launch has returned: its folder is the one that the
    // first test expects the program to report.
    testing::CurrentFolderScope inFolder(TempFolder::Native(Folder()));
    return LaunchSetupProgram(Folder().c_str(), program, parameters.c_str(), nullptr, started_);
  }

  // What the stand-in recorded: its working folder, then its arguments.
  std::vector<std::string> Recorded(const std::string& file) {
    // The record is complete only once the program has ended. A file that was never written gives
    // an empty list, which the callers catch by its size.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HasProcessEnded(started_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(TempFolder::Native(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempFolder folder_;
  StartedProcess started_ = {};
};

TEST_F(SetupLaunchTest, RunsTheProgramInTheCurrentFolderWithItsParameters) {
  const std::string record = folder_.Path("record.txt");
  // The quoted space must not split an argument, and $HOME must arrive as text.
  ASSERT_EQ(Launch(testing::STAND_IN_NAME,
                   StandInParameters({"record", NativeText(record), "one", "two words", "$HOME"})),
            RESULT_SUCCESS);
  EXPECT_NE(started_.id, 0) << "the started process is kept";
  const std::vector<std::string> lines = Recorded(record);
  ASSERT_EQ(lines.size(), 4u);
  // The paths are compared as files, not as text: pwd -P resolves symbolic links, so the spelling
  // may differ.
  EXPECT_TRUE(std::filesystem::equivalent(lines[0], TempFolder::Native(Folder()))) << lines[0];
  EXPECT_EQ(lines[1], "[one]");
  EXPECT_EQ(lines[2], "[two words]");
  EXPECT_EQ(lines[3], "[$HOME]");
}

TEST_F(SetupLaunchTest, ProgramsThatCannotStartGive106) {
  EXPECT_EQ(Launch("missing_setup.exe", ""), RESULT_SETUP_NOT_STARTED);
  EXPECT_EQ(started_.id, 0);
  EXPECT_EQ(Launch(std::string(300, 'x').c_str(), ""), RESULT_SETUP_NOT_STARTED) << "too long";
}

#ifndef _WIN32
TEST_F(SetupLaunchTest, SplitsParametersAsAShellWouldWithoutRunningOne) {
  const std::string record = folder_.Path("record.txt");
  // Quotes and the backslash keep a space or an empty word together, while backquotes, $() and *
  // must come through unexpanded.
  const std::string parameters = "record '" + NativeText(record) +
                                 "' plain \"double quoted\" back\\ slash '' `id` $(id) *";
  ASSERT_EQ(Launch("setup.sh", parameters), RESULT_SUCCESS);
  const std::vector<std::string> lines = Recorded(record);
  // One line for the working folder and seven for the arguments.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"[plain]", "[double quoted]", "[back slash]", "[]", "[`id`]",
                                      "[$(id)]", "[*]"}));
  EXPECT_EQ(Launch("setup.sh", "record 'unterminated"), RESULT_SETUP_NOT_STARTED);
}

TEST_F(SetupLaunchTest, MarksTheExtractedProgramExecutable) {
  const std::string script = TempFolder::Native(folder_.Path("setup.sh"));
  ASSERT_EQ(Launch("setup.sh", "exit"), RESULT_SUCCESS);
  struct stat info;
  ASSERT_EQ(stat(script.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

// The failed exec is told apart from a program that ends at once.
TEST_F(SetupLaunchTest, FilesThatDoNotExecuteGive106) {
  // Without a #! line the system refuses to execute the text even when its mode allows it.
  std::ofstream(TempFolder::Native(folder_.Path("notes.txt"))) << "no interpreter line\n";
  std::filesystem::create_directory(TempFolder::Native(folder_.Path("folder")));
  EXPECT_EQ(Launch("notes.txt", ""), RESULT_SETUP_NOT_STARTED);
  EXPECT_EQ(Launch("folder", ""), RESULT_SETUP_NOT_STARTED);
  EXPECT_EQ(started_.id, 0);
}

// A link is not made executable: its target may lie outside the folder.
TEST_F(SetupLaunchTest, LinksAreNotMadeExecutable) {
  // This lies in the temporary folder but outside inner, which serves as the extraction folder of
  // this launch.
  const std::string outside = TempFolder::Native(folder_.Path("outside.sh"));
  std::ofstream(outside) << "#!/bin/sh\n";
  chmod(outside.c_str(), 0644);
  std::filesystem::create_directory(TempFolder::Native(folder_.Path("inner")));
  std::filesystem::create_symlink(outside, TempFolder::Native(folder_.Path("inner\\link.sh")));
  testing::CurrentFolderScope inFolder(TempFolder::Native(Folder()));
  // Called directly, because Launch passes the fixture's own folder and not inner.
  EXPECT_EQ(LaunchSetupProgram(folder_.Path("inner").c_str(), "link.sh", "", nullptr, started_),
            RESULT_SETUP_NOT_STARTED);
  struct stat info;
  ASSERT_EQ(stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}
#endif

}  // namespace
}  // namespace vzn
