/*
 * Calls the engine callbacks by hand and checks the return values, the buffers they fill and what
 * reached the front end. The user pointer passed to them is the installation, so a test steers a
 * callback through the run state and settings of that same object. The scripted front end plays
 * the user: answers are queued before a call, each question takes one, and an empty queue of
 * passwords or folders counts as declining. Its record of questions then shows whether the user
 * was bothered at all.
 */
#include "shell/engine_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/vzn_archive.h"
#include "shell/scripted_front_end.h"
#include "shell/shell_test_support.h"
#include "shell/test_installation.h"

namespace vzn {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempFolder;

// The order of the members matters: the installation is built with a pointer to the front end, and
// the references are bound to parts of the installation, so each must follow what it uses.
class EngineCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    // Each text shows its arguments in a form of its own, so a recorded question proves both which
    // entry was picked and what was put into it.
    ASSERT_TRUE(testing::LoadLanguageTableFrom(
        folder_, installation_.languageTable, testing::MakeLanguageText({{TEXT_FILE_PASSWORD, "File %s?"},
                                            {TEXT_DIRECTORY_PASSWORD, "Directory of %s?"},
                                            {TEXT_NEW_VOLUME, "Disk %u in %s"},
                                            {TEXT_OVERWRITE_HEADLINE, "Replace '%1'?"}})));
  }

  // A file of `size` bytes in the target folder.
  void PutTargetFile(const std::string& name, size_t size) {
    const std::string path = folder_.Path(name);
    ASSERT_TRUE(testing::WriteWholeFile(path, std::string(size, 'x')));
    const std::string target = folder_.Path("");
    std::strcpy(sfxSettings.targetFolder, target.substr(0, target.size() - 1).c_str());
  }

  // A zeroed entry with only its name and low size set; the name must fit fileName, as strcpy does
  // not check. The default of 10 bytes differs from the 5 bytes the tests put on disk.
  static FindData Incoming(const char* name, uint32_t size = 10) {
    FindData incoming = {};
    std::strcpy(incoming.fileName, name);
    incoming.sizeLow = size;
    return incoming;
  }

  TempFolder folder_;
  ScriptedFrontEnd frontEnd_;
  testing::TestInstallation installation_{&frontEnd_};
  // Every slot's user value.
  void* const user_ = &installation_;
  RunState& runState = installation_.runState;
  SfxSettings& sfxSettings = installation_.sfxSettings;
};

TEST_F(EngineCallbacksTest, EveryCallbackStopsTheEngineOnceCancelArrives) {
  char buffer[PATH_BUFFER_SIZE] = "\\volumes\\set.001";
  FindData incoming = Incoming("a.txt");
  // Cancel comes through the pump that each callback runs first.
  frontEnd_.onPump = [this](int) { runState.abortRequested = 1; };
  EXPECT_EQ(OnEntryStart(user_, "\\a.txt", ""), 0);
  EXPECT_EQ(OnProgress(user_, 50, 1), 0);
  EXPECT_EQ(OnEntryDone(user_, "\\a.txt", "", OPERATION_EXTRACT, 1, 0, 1, 0, 0), 0);
  EXPECT_EQ(OnFilePassword(user_, "", buffer, "a.txt"), 0);
  EXPECT_EQ(OnDirectoryPassword(user_, "", buffer, "set.001"), 0);
  EXPECT_EQ(OnNextVolume(user_, buffer, 0, 2, 2), 0);
  // Zero stops the engine in the callbacks above, but the overwrite question has its own answer
  // for stopping.
  EXPECT_EQ(OnOverwrite(user_, &incoming, &incoming), OVERWRITE_ANSWER_STOP);
  EXPECT_TRUE(frontEnd_.shown.empty()) << "nothing is asked or shown after Cancel";
  EXPECT_STREQ(buffer, "\\volumes\\set.001");
}

TEST_F(EngineCallbacksTest, TheProgressShowsTheEntrysFileNameAndPercent) {
  EXPECT_EQ(OnEntryStart(user_, "\\folder\\sub\\setup.exe", "ignored"), 1);
  EXPECT_STREQ(runState.currentEntryName, "setup.exe");
  EXPECT_EQ(OnProgress(user_, 42, 4096), 1);
  EXPECT_EQ(OnEntryStart(user_, "\\top.txt", ""), 1);
  EXPECT_EQ(frontEnd_.Shown("progress"), (std::vector<std::string>{"setup.exe", "top.txt"}));
  // Starting an entry shows its name at 0 percent, and progress adds only a number: two names, but
  // three percents.
  EXPECT_EQ(frontEnd_.percents, (std::vector<int32_t>{0, 42, 0}));
  EXPECT_EQ(OnEntryDone(user_, "\\top.txt", "", OPERATION_EXTRACT, 1, 0, 1, 0, 0), 1);

  const std::string longName = "\\" + std::string(400, 'n');
  EXPECT_EQ(OnEntryStart(user_, longName.c_str(), ""), 1);
  EXPECT_EQ(std::strlen(runState.currentEntryName), static_cast<size_t>(PATH_CAPACITY));
}

TEST_F(EngineCallbacksTest, OverwriteAllAndFilesMissingFromTheTargetFolderAreNotAsked) {
  PutTargetFile("there.txt", 5);
  FindData missing = Incoming("missing.txt");
  EXPECT_EQ(OnOverwrite(user_, &missing, &missing), OVERWRITE_ANSWER_REPLACE);
  runState.overwriteAll = 1;
  FindData there = Incoming("there.txt");
  EXPECT_EQ(OnOverwrite(user_, &there, &there), OVERWRITE_ANSWER_REPLACE);
  EXPECT_TRUE(frontEnd_.overwriteQuestions.empty());
}

TEST_F(EngineCallbacksTest, OverwriteChoicesBecomeTheEnginesAnswers) {
  PutTargetFile("there.txt", 5);
  FindData there = Incoming("there.txt");
  // The 5 has no translation and reaches the engine unchanged.
  const struct {
    int choice;
    int answer;
  } cases[] = {{OVERWRITE_CHOICE_REPLACE, OVERWRITE_ANSWER_REPLACE},
               {OVERWRITE_CHOICE_KEEP, OVERWRITE_ANSWER_SKIP},
               {OVERWRITE_CHOICE_CANCEL, OVERWRITE_ANSWER_STOP},
               {5, 5}};
  for (const auto& c : cases) {
    frontEnd_.overwriteChoices = {c.choice};
    EXPECT_EQ(OnOverwrite(user_, &there, &there), c.answer) << c.choice;
  }
  EXPECT_EQ(runState.overwriteAll, 0);
  // One question per case: none of these choices sets overwriteAll, so the next call asks again.
  ASSERT_EQ(frontEnd_.overwriteQuestions.size(), 4u);
  EXPECT_EQ(frontEnd_.Shown("overwrite")[0], "Replace 'there.txt'?");
}

TEST_F(EngineCallbacksTest, OverwriteAllAnswersEveryLaterQuestionWithoutAsking) {
  PutTargetFile("one.txt", 5);
  PutTargetFile("two.txt", 5);
  FindData one = Incoming("one.txt");
  FindData two = Incoming("two.txt");
  // One choice is queued for two calls; the second is answered by the overwriteAll flag that the
  // first one set.
  frontEnd_.overwriteChoices = {OVERWRITE_CHOICE_REPLACE_ALL};
  EXPECT_EQ(OnOverwrite(user_, &one, &one), OVERWRITE_ANSWER_REPLACE);
  EXPECT_EQ(runState.overwriteAll, 1);
  EXPECT_EQ(OnOverwrite(user_, &two, &two), OVERWRITE_ANSWER_REPLACE);
  EXPECT_EQ(frontEnd_.overwriteQuestions.size(), 1u);
}

// A target folder and name that make a path too long for a buffer name no
// file; nothing beyond the buffer is read or asked about.
TEST_F(EngineCallbacksTest, OverwritePathsThatDoNotFitAreNotFound) {
  std::memset(sfxSettings.targetFolder, 'f', PATH_CAPACITY);
  FindData incoming = Incoming("x");
  std::memset(incoming.fileName, 'n', sizeof incoming.fileName);  // unterminated
  EXPECT_EQ(OnOverwrite(user_, &incoming, &incoming), OVERWRITE_ANSWER_REPLACE);
  EXPECT_TRUE(frontEnd_.overwriteQuestions.empty());
}

TEST_F(EngineCallbacksTest, FilePasswordsAreAskedWithTheFileName) {
  char buffer[PATH_BUFFER_SIZE] = "old";
  frontEnd_.passwords = {"secret"};
  EXPECT_EQ(OnFilePassword(user_, "previous", buffer, "dir\\data.bin"), 1);
  EXPECT_STREQ(buffer, "secret");
  // The queue is now empty, which stands for a user who declines; the question was still asked,
  // hence two entries below.
  EXPECT_EQ(OnFilePassword(user_, "", buffer, "data.bin"), 0) << "declined";
  EXPECT_EQ(frontEnd_.Shown("password"), (std::vector<std::string>{"File data.bin?", "File data.bin?"}));
}

TEST_F(EngineCallbacksTest, TheDirectoryPasswordIsAskedUntilTheArchiveHasBeenOpened) {
  char buffer[PATH_BUFFER_SIZE] = "";
  frontEnd_.passwords = {"first", "second"};
  EXPECT_EQ(OnDirectoryPassword(user_, "", buffer, "setup.exe"), 1);
  EXPECT_STREQ(buffer, "first");
  runState.directoryPasswordKnown = 1;
  // Emptied so that only the callback can put the first answer back; had it asked again, the queue
  // would have given "second".
  buffer[0] = '\0';
  EXPECT_EQ(OnDirectoryPassword(user_, "", buffer, "setup.exe"), 1);
  EXPECT_STREQ(buffer, "first") << "the stored answer, without asking";
  EXPECT_EQ(frontEnd_.Shown("directory password"), (std::vector<std::string>{"Directory of setup.exe?"}));

  // Without the flag the user is asked again, and the stored answer does not replace a refusal.
  runState.directoryPasswordKnown = 0;
  frontEnd_.passwords.clear();
  EXPECT_EQ(OnDirectoryPassword(user_, "", buffer, "setup.exe"), 0);
}

// The buffer arrives with the full path of the expected volume and leaves with a folder only. The
// expected folder is that path up to and including its last backslash: C:\Volumes\set.003 gives
// C:\Volumes\.
TEST_F(EngineCallbacksTest, NextVolumeAnswersAreCompleted) {
  const struct {
    const char* typed;
    const char* folder;
  } cases[] = {
      {"D", "D:\\"},                        // a drive letter is the drive's root
      {"D:", "D:\\"},
      {"", "C:\\Volumes\\"},                // a cleared field is the expected folder
      {"c:\\VOLUMES\\", "c:\\VOLUMES\\"},   // a change of case only counts as unchanged
      {"E:\\other", "E:\\other"},
  };
  for (const auto& c : cases) {
    char buffer[PATH_BUFFER_SIZE] = "C:\\Volumes\\set.003";
    frontEnd_.folders = {c.typed};
    EXPECT_EQ(OnNextVolume(user_, buffer, 0, 3, 3), 1) << c.typed;
    EXPECT_STREQ(buffer, c.folder) << c.typed;
  }
  EXPECT_EQ(frontEnd_.Shown("folder")[0], "Disk 3 in C:\\Volumes\\");
  EXPECT_EQ(frontEnd_.proposedFolders[0], "C:\\Volumes\\");

  char buffer[PATH_BUFFER_SIZE] = "C:\\Volumes\\set.003";
  EXPECT_EQ(OnNextVolume(user_, buffer, 0, 3, 3), 0) << "declined";
  EXPECT_STREQ(buffer, "C:\\Volumes\\set.003");
}

TEST_F(EngineCallbacksTest, AnExpectedRootFolderIsNotCompleted) {
  char buffer[PATH_BUFFER_SIZE] = "\\set.002";
  frontEnd_.folders = {"\\"};
  EXPECT_EQ(OnNextVolume(user_, buffer, 0, 2, 2), 1);
  EXPECT_STREQ(buffer, "\\");
}

}  // namespace
}  // namespace vzn
