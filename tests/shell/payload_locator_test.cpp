/*
 * Builds installer files and checks how LocatePayload finds the header in them, loads the language
 * text and fills the settings and the run state. The bytes come from Installer, which uses the
 * payload writer, or from Payload with a settings block where a test needs an unusual layout.
 * Locate writes them to a program file, puts its path into runState.ownPath and calls
 * LocatePayload, which gives 0, -1 without a usable header or program file, or -2 when the
 * language table does not load. SplitAtBar is also tested alone at the end.
 */
#include "shell/payload_locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pack/installer/payload_writer.h"
#include "shell/shell_test_support.h"
#include "shell/test_installation.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vzn {
namespace {

using testing::MakeLanguageText;
using testing::ShownMessages;
using testing::TempFolder;

constexpr char NO_PAYLOAD_TEXT[] = "Kann Metadaten nicht finden.\n\nCould not locate meta data.";

// Points the platform's temporary folder (TMPDIR, or TMP on Windows) at a
// folder of the test and restores it afterwards.
class TempFolderVariable {
 public:
  explicit TempFolderVariable(const std::string& folder) {
    // Copied below before Set runs, since the pointer from getenv need not stay valid once the
    // variable changes.
    const char* old = std::getenv(NAME);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    Set(TempFolder::Native(folder).string().c_str());
  }
  ~TempFolderVariable() { Set(hadOld_ ? old_.c_str() : nullptr); }

 private:
#ifdef _WIN32
  static constexpr const char* NAME = "TMP";
  // A null value removes the variable, which is what the destructor needs when there was none
  // before.
  static void Set(const char* value) { SetEnvironmentVariableA(NAME, value); }
#else
  static constexpr const char* NAME = "TMPDIR";
  static void Set(const char* value) { value != nullptr ? setenv(NAME, value, 1) : unsetenv(NAME); }
#endif
  // Tells an unset variable from an empty one, so that the destructor can restore either.
  bool hadOld_ = false;
  std::string old_;
};

// Settings whose reservedB tells which settings block was read; mode 7
// leaves the texts as they are.
SfxSettingsValues Marked(int32_t marker) {
  SfxSettingsValues values;
  values.mode = 7;
  values.reservedB = marker;
  return values;
}

std::string SettingsBlock(const SfxSettingsValues& values) {
  std::string block, error;
  EXPECT_TRUE(EncodeSettings(values, &block, &error)) << error;
  return block;
}

// Header, language text and settings block, without a stub.
std::string Payload(const std::string& settingsBlock, const std::string& language = MakeLanguageText()) {
  // The header announces the exact length of the language text, because the settings block is read
  // from right behind it.
  return SfxHeaderBytes(MakeSfxHeader(static_cast<int32_t>(language.size()))) + language + settingsBlock;
}

// Uses the writer itself, so these tests also show that writer and locator agree on the layout.
std::string Installer(const SfxSettingsValues& values, const std::string& archive = "") {
  PayloadSpec payload;
  payload.languageText = MakeLanguageText();
  payload.settings = values;
  payload.archive = archive;
  std::string installer, error;
  EXPECT_TRUE(BuildInstaller(payload, &installer, &error)) << error;
  return installer;
}

class PayloadLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    // A folder of its own, so that TemporaryFiles lists what the locator leaves and not the
    // program file next to it. It must exist before the variable points to it.
    ASSERT_TRUE(MakeDirectory(folder_.Path("temp").c_str()));
    tempVariable_ = std::make_unique<TempFolderVariable>(folder_.Path("temp\\"));
    // The message list outlives a single test and may still hold entries of an earlier one.
    ShownMessages().clear();
  }

  std::string WriteProgram(const std::string& bytes) {
    const std::string path = folder_.Path("installer.exe");
    EXPECT_TRUE(testing::WriteWholeFile(path, bytes));
    return path;
  }

  int LocateAt(const std::string& path) {
    // A longer path would be cut by snprintf, and the locator would then try to open another name.
    EXPECT_LT(path.size(), sizeof runState.ownPath);
    std::snprintf(runState.ownPath, sizeof runState.ownPath, "%s", path.c_str());
    return LocatePayload(installation_);
  }

  int Locate(const std::string& bytes) { return LocateAt(WriteProgram(bytes)); }

  // The program's folder as mode 0 fills targetFolder: no trailing backslash.
  std::string ProgramFolder() const {
    const std::string folder = folder_.Path("");
    return folder.substr(0, folder.size() - 1);
  }

  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    const auto folder = TempFolder::Native(folder_.Path("temp"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

  TempFolder folder_;
  // Created in SetUp once folder_ is ready. Declared after folder_, it is destroyed first, so the
  // variable is restored before folder_ goes.
  std::unique_ptr<TempFolderVariable> tempVariable_;
  testing::TestInstallation installation_;
  // These references bind to parts of installation_, which must therefore be declared before them.
  RunState& runState = installation_.runState;
  const SfxSettings& sfxSettings = installation_.sfxSettings;
};

TEST_F(PayloadLocatorTest, ReadsEverySettingsFieldAndResetsTheRunState) {
  SfxSettingsValues values;
  values.mode = 7;
  values.reservedA = -3;
  values.reservedB = 14656;
  values.promptCaption = std::string(SHORT_TEXT_LIMIT, 'c');
  values.promptText = std::string(PROMPT_TEXT_LIMIT, 'p');
  values.promptStyle = 1;
  values.infoText = "info";
  values.targetFolder = "D:\\target";
  values.runCommand = "run.exe|/x";
  values.overwriteSilently = 1;
  values.silent = 2;
  values.welcomeText = "Hallo\r\nHello";
  values.setupProgram = "setup.exe|/S";
  values.watchName = "watch.exe";
  values.reservedText = "reserved";
  values.reservedC = 5;
  values.reservedD = -6;
  // Leftovers of an earlier run. The locator has to clear them all except waitingForSetup;
  // starting from zero would not show whether it does.
  runState.abortRequested = runState.overwriteAll = runState.extractionStarted = 1;
  runState.resultCode = 9964;
  runState.authenticityChecked = runState.directoryPasswordKnown = runState.waitingForSetup = 1;
  std::snprintf(runState.setupParameters, sizeof runState.setupParameters, "old");
  std::snprintf(runState.currentEntryName, sizeof runState.currentEntryName, "old");

  ASSERT_EQ(Locate(Installer(values, "archive bytes")), 0);

  const SfxSettings& s = sfxSettings;
  EXPECT_EQ(s.mode, 7);
  EXPECT_EQ(s.reservedA, -3);
  EXPECT_EQ(s.reservedB, 14656);
  EXPECT_EQ(s.promptCaption, values.promptCaption);
  EXPECT_EQ(s.promptText, values.promptText);
  EXPECT_EQ(s.promptStyle, 1);
  EXPECT_STREQ(s.infoText, "info");
  EXPECT_STREQ(s.targetFolder, "D:\\target");
  EXPECT_STREQ(s.runCommand, "run.exe|/x");  // other modes split nothing
  EXPECT_EQ(s.overwriteSilently, 1);
  EXPECT_EQ(s.silent, 2);
  EXPECT_STREQ(s.welcomeText, "Hallo\r\nHello");
  EXPECT_STREQ(s.setupProgram, "setup.exe|/S");
  EXPECT_STREQ(s.watchName, "watch.exe");
  EXPECT_STREQ(s.reservedText, "reserved");
  EXPECT_EQ(s.reservedC, 5);
  EXPECT_EQ(s.reservedD, -6);

  EXPECT_EQ(runState.abortRequested, 0);
  EXPECT_EQ(runState.overwriteAll, 0);
  EXPECT_EQ(runState.extractionStarted, 0);
  EXPECT_EQ(runState.resultCode, 0);
  EXPECT_EQ(runState.authenticityChecked, 0);
  EXPECT_EQ(runState.directoryPasswordKnown, 0);
  EXPECT_STREQ(runState.setupParameters, "");
  EXPECT_STREQ(runState.currentEntryName, "");
  EXPECT_EQ(runState.waitingForSetup, 1) << "belongs to the program's entry";
  // The file is below the 16 MiB bound and has a prompt text, so both flags are on.
  EXPECT_EQ(runState.autoCheckAtStart, 1);
  EXPECT_EQ(runState.startPromptPending, 1);

  EXPECT_STREQ(LanguageText(installation_.languageTable, 73), "Entry 73");
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_TRUE(TemporaryFiles().empty()) << "the language file is deleted after loading";
}

TEST_F(PayloadLocatorTest, ScanPassesOverHeadersThatFailATest) {
  const std::string language = MakeLanguageText();
  const SfxHeader valid = MakeSfxHeader(static_cast<int32_t>(language.size()));
  struct Case {
    const char* name;
    // Changes a valid header in one field, so that a refusal can only come from that field.
    void (*spoil)(SfxHeader*);
    // Marker of the payload that must be used: 1 if the changed header is accepted, 2 if the scan
    // goes on to the next.
    int32_t expectedMarker;
  };
  // The version test is a lower bound: 4 fails and 6 passes. Text lengths of -1, 0 and 65536 all
  // lie outside the accepted range.
  const Case cases[] = {
      {"version 4", [](SfxHeader* h) { h->version = 4; }, 2},
      {"text length 0", [](SfxHeader* h) { h->languageTextLength = 0; }, 2},
      {"text length 65536", [](SfxHeader* h) { h->languageTextLength = 65536; }, 2},
      {"negative text length", [](SfxHeader* h) { h->languageTextLength = -1; }, 2},
      {"wrong stamp", [](SfxHeader* h) { h->stamp = 110799; }, 2},
      {"wrong magic", [](SfxHeader* h) { h->magic[5] = 'x'; }, 2},
      {"a later version, valid: the first header wins", [](SfxHeader* h) { h->version = 6; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SfxHeader first = valid;
    c.spoil(&first);
    const std::string program = PaddedStub("") + SfxHeaderBytes(first) + language + SettingsBlock(Marked(1)) +
                                Payload(SettingsBlock(Marked(2)), language);
    ASSERT_EQ(Locate(program), 0);
    EXPECT_EQ(sfxSettings.reservedB, c.expectedMarker);
  }
}

TEST_F(PayloadLocatorTest, FindsHeadersFromScanStartToTheLastPositionOfTheWindow) {
  const std::string payload = Payload(SettingsBlock(Marked(3)));
  // A header is taken only if at least one byte of the window follows it. Here it ends at
  // PAYLOAD_SCAN_SIZE - 1; one byte further it would end at PAYLOAD_SCAN_SIZE and is missed, as
  // the last check shows. Position 1 in the loop shows that the scan needs no alignment.
  const size_t lastPosition = PAYLOAD_SCAN_SIZE - sizeof(SfxHeader) - 1;
  for (const size_t position : {size_t{0}, size_t{1}, lastPosition}) {
    SCOPED_TRACE(position);
    ASSERT_EQ(Locate(std::string(PAYLOAD_SCAN_START + position, 'x') + payload), 0);
    EXPECT_EQ(sfxSettings.reservedB, 3);
  }
  EXPECT_EQ(Locate(std::string(PAYLOAD_SCAN_START + lastPosition + 1, 'x') + payload), -1);
}

TEST_F(PayloadLocatorTest, ReportsMinusOneWithoutAPayload) {
  const std::string payload = Payload(SettingsBlock(Marked(3)));
  struct Case {
    const char* name;
    std::string program;
  };
  // The third program holds a complete payload, but at offset 1000, ahead of the scan start; the
  // zeros behind it only lengthen the file. The fourth ends right after the first
  // sizeof(SfxHeader) bytes of the payload, so no language text follows.
  const Case cases[] = {
      {"empty file", ""},
      {"no header", std::string(200000, 'V')},
      {"header before the scan start", std::string(1000, '\0') + payload + std::string(80000, '\0')},
      {"header cut by the end of the file", PaddedStub("") + payload.substr(0, sizeof(SfxHeader))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownMessages().clear();
    EXPECT_EQ(Locate(c.program), -1);
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text, NO_PAYLOAD_TEXT);
    EXPECT_EQ(ShownMessages()[0].caption, "Error");
  }
  // Without a header there is no language text to write out, so no file may appear.
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(PayloadLocatorTest, ReportsMinusOneWhenItsOwnFileCannotBeOpened) {
  EXPECT_EQ(LocateAt(folder_.Path("missing.exe")), -1);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, NO_PAYLOAD_TEXT);
}

TEST_F(PayloadLocatorTest, FailedLanguageLoadReportsMinusTwoAndKeepsTheFile) {
  // The header is valid, so the scan stops at it; only key 73 is missing, which makes the table
  // load fail.
  const std::string language = MakeLanguageText({}, 73);
  EXPECT_EQ(Locate(PaddedStub("") + Payload(SettingsBlock(Marked(1)), language)), -2);
  ASSERT_EQ(ShownMessages().size(), 1u);
  const std::string& text = ShownMessages()[0].text;
  EXPECT_NE(text.find("Could not locate meta data for language settings."), std::string::npos);
  const std::vector<std::string> files = TemporaryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".~cx");
  EXPECT_EQ(testing::ReadWholeFile(folder_.Path("temp\\" + files[0])), language);
#ifndef _WIN32
  // Other users of the shared folder may not read it.
  struct stat info;
  ASSERT_EQ(lstat(TempFolder::Native(folder_.Path("temp\\" + files[0])).c_str(), &info), 0);
  // 077 covers the rights of group and others: mode 0600 leaves 0, while 0644 would leave 044.
  EXPECT_EQ(info.st_mode & 077, 0u);
#endif
}

TEST_F(PayloadLocatorTest, LanguageTextCutByTheEndOfTheFileStillLoads) {
  const std::string language = MakeLanguageText();
  // Announces 1000 bytes more than there are. The text ends with the file, and nothing is left for
  // the settings behind it, so mode reads as 0 and setupProgram as empty while the result is still
  // 0.
  const SfxHeader header = MakeSfxHeader(static_cast<int32_t>(language.size() + 1000));
  ASSERT_EQ(Locate(PaddedStub("") + SfxHeaderBytes(header) + language), 0);
  EXPECT_STREQ(LanguageText(installation_.languageTable, 73), "Entry 73");
  EXPECT_EQ(sfxSettings.mode, 0);
  EXPECT_STREQ(sfxSettings.setupProgram, "");
}

TEST_F(PayloadLocatorTest, FieldsBeyondTheEndOfTheFileReadEmpty) {
  // The block has no field names, so the values must follow the order of reading: mode, reservedA,
  // reservedB, promptCaption, promptText, promptStyle, infoText, targetFolder, runCommand,
  // overwriteSilently, silent, welcomeText, setupProgram, watchName, reservedText and the
  // remaining numbers.
  std::string block;
  for (int32_t value : {7, 0, 0}) AppendInt(&block, value);
  AppendText(&block, "caption");
  AppendText(&block, "");
  AppendInt(&block, 2);
  for (const char* text : {"info", "target", "run"}) AppendText(&block, text);
  AppendInt(&block, 0);
  AppendInt(&block, 1);
  AppendInt(&block, 10);  // welcomeText: 10 bytes announced, 4 present
  block += "abcd";

  ASSERT_EQ(Locate(PaddedStub("") + Payload(block)), 0);
  EXPECT_STREQ(sfxSettings.promptCaption, "caption");
  EXPECT_EQ(sfxSettings.promptStyle, 2);
  EXPECT_EQ(sfxSettings.silent, 1);
  // The present part of a cut text is kept; the fields after it have no bytes left and read as
  // empty or 0.
  EXPECT_STREQ(sfxSettings.welcomeText, "abcd");
  EXPECT_STREQ(sfxSettings.setupProgram, "");
  EXPECT_STREQ(sfxSettings.watchName, "");
  EXPECT_EQ(sfxSettings.reservedC, 0);
  EXPECT_EQ(sfxSettings.reservedD, 0);
}

// The writer refuses such texts; a damaged or foreign payload may hold them.
TEST_F(PayloadLocatorTest, OverLongTextsAreCutAndTheirRestSkipped) {
  std::string block;
  for (int32_t value : {7, 0, 0}) AppendInt(&block, value);
  // The reader has to move on by the announced 300 bytes, not by the SHORT_TEXT_LIMIT it keeps.
  // Otherwise the remaining letters would be read as the length of promptText.
  AppendText(&block, std::string(300, 'c'));
  AppendText(&block, std::string(5000, 'p'));
  AppendInt(&block, 2);
  AppendInt(&block, -5);  // infoText: a negative length is empty and has no bytes
  AppendText(&block, std::string(256, 't'));
  AppendText(&block, "run");
  AppendInt(&block, 1);
  AppendInt(&block, 0);
  AppendText(&block, "welcome");
  AppendText(&block, std::string(PATH_CAPACITY + 100, 's'));
  AppendText(&block, "watch.exe");
  // 2147483647 is the largest int32_t. The reader must stop at the end of the file, which leaves
  // "rest" as the text and nothing for reservedC.
  AppendInt(&block, 0x7FFFFFFF);  // reservedText: runs past the end of the file
  block += "rest";

  ASSERT_EQ(Locate(PaddedStub("") + Payload(block)), 0);
  EXPECT_EQ(sfxSettings.promptCaption, std::string(SHORT_TEXT_LIMIT, 'c'));
  EXPECT_EQ(sfxSettings.promptText, std::string(PROMPT_TEXT_LIMIT, 'p'));
  EXPECT_EQ(sfxSettings.promptStyle, 2);
  EXPECT_STREQ(sfxSettings.infoText, "");
  EXPECT_EQ(sfxSettings.targetFolder, std::string(SHORT_TEXT_LIMIT, 't'));
  EXPECT_STREQ(sfxSettings.runCommand, "run");
  EXPECT_EQ(sfxSettings.overwriteSilently, 1);
  EXPECT_STREQ(sfxSettings.welcomeText, "welcome");
  EXPECT_EQ(sfxSettings.setupProgram, std::string(SHORT_TEXT_LIMIT, 's'));
  EXPECT_STREQ(sfxSettings.watchName, "watch.exe");
  EXPECT_STREQ(sfxSettings.reservedText, "rest");
  EXPECT_EQ(sfxSettings.reservedC, 0);
}

TEST_F(PayloadLocatorTest, SetupProgramModeSplitsParametersAndFillsTheWatchName) {
  struct Case {
    const char* setupProgram;
    const char* watchName;
    const char* program;
    const char* parameters;
    const char* watched;
  };
  // A bar at the very start yields the parameters but leaves the program uncut. Blanks around a
  // bar are kept. An empty watchName is filled with the split program; a given one is cut at its
  // own bar, and the x behind that bar does not reach the parameters.
  const Case cases[] = {
      {"setup.exe|/S", "", "setup.exe", "/S", "setup.exe"},
      {"setup.exe", "", "setup.exe", "", "setup.exe"},
      {"|/S", "", "|/S", "/S", "|/S"},
      {"setup.exe", "setup.exe|x", "setup.exe", "", "setup.exe"},
      {"a b.exe | /q", "other.exe", "a b.exe ", " /q", "other.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setupProgram);
    SfxSettingsValues values;
    values.mode = MODE_SETUP_PROGRAM;
    values.setupProgram = c.setupProgram;
    values.watchName = c.watchName;
    ASSERT_EQ(Locate(Installer(values)), 0);
    EXPECT_STREQ(sfxSettings.setupProgram, c.program);
    EXPECT_STREQ(runState.setupParameters, c.parameters);
    EXPECT_STREQ(sfxSettings.watchName, c.watched);
    // Comes from the mode itself, as the test gives no overwriteSilently. Unlike mode 0, this mode
    // also leaves an empty targetFolder empty.
    EXPECT_EQ(runState.overwriteAll, 1);
    EXPECT_STREQ(sfxSettings.targetFolder, "");
    EXPECT_EQ(runState.startPromptPending, 0);
  }
}

TEST_F(PayloadLocatorTest, RunCommandModeFillsTargetFolderAndOverwriteFlag) {
  struct Case {
    const char* runCommand;
    const char* targetFolder;
    int32_t overwriteSilently;
    int32_t silent;
    const char* parameters;
    const char* expectedFolder;  // null: the program's folder
    int32_t overwriteAll;
  };
  // Either flag sets overwriteAll: overwriteSilently 1 in the second case, silent 1 in the third.
  // A value of -1 does not count as set.
  const Case cases[] = {
      {"x.exe|/q", "", 0, 0, "/q", nullptr, 0},
      {"x.exe", "D:\\apps", 1, 0, "", "D:\\apps", 1},
      {"", "", 0, 1, "", nullptr, 1},
      {"|/q", "", -1, -1, "/q", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runCommand);
    SfxSettingsValues values;
    values.mode = MODE_RUN_COMMAND;
    values.runCommand = c.runCommand;
    values.targetFolder = c.targetFolder;
    values.overwriteSilently = c.overwriteSilently;
    values.silent = c.silent;
    values.setupProgram = "setup.exe|/S";
    ASSERT_EQ(Locate(Installer(values)), 0);
    EXPECT_STREQ(runState.setupParameters, c.parameters);
    EXPECT_EQ(sfxSettings.targetFolder, c.expectedFolder != nullptr ? c.expectedFolder : ProgramFolder());
    EXPECT_EQ(runState.overwriteAll, c.overwriteAll);
    EXPECT_STREQ(sfxSettings.setupProgram, "setup.exe|/S") << "mode 0 leaves it unsplit";
  }
}

#ifdef _WIN32
TEST_F(PayloadLocatorTest, RunCommandModeKeepsTheBackslashOfADriveRoot) {
  // Cutting the backslash here would give C:, which on Windows means the current directory of that
  // drive and not its root.
  const std::string path = "C:\\vzn_locator_root_test.exe";
  SfxSettingsValues values;
  values.mode = MODE_RUN_COMMAND;
  if (!testing::WriteWholeFile(path, Installer(values))) GTEST_SKIP() << "C:\\ is not writable";
  EXPECT_EQ(LocateAt(path), 0);
  // The file lies outside the temporary folder, so the test removes it itself; the EXPECT above,
  // unlike an ASSERT, lets a failing run get here too.
  DeletePath(path.c_str());
  EXPECT_STREQ(sfxSettings.targetFolder, "C:\\");
}
#endif

TEST_F(PayloadLocatorTest, AutoCheckOnlyForFilesUpTo16MiB) {
  const std::string installer = Installer(Marked(1));
  // 16 * 1024 * 1024 = 16777216 is the last size with the check, and one byte more the first
  // without.
  for (const int64_t size : {int64_t{16777216}, int64_t{16777217}}) {
    SCOPED_TRACE(size);
    // Written anew for each size, since the round before has lengthened the file.
    const std::string path = WriteProgram(installer);
    const FileHandle file = OpenFile(path.c_str(), "v");
    ASSERT_NE(file, INVALID_FILE);
    // One zero byte at size - 1 makes the file exactly size bytes long. The installer at its start
    // stays as it is, so the payload is still found.
    ASSERT_EQ(SeekTo(file, size - 1, SEEK_FROM_START), size - 1);
    ASSERT_EQ(WriteBytes(file, "", 1), 1);
    CloseFile(file);
    ASSERT_EQ(LocateAt(path), 0);
    EXPECT_EQ(runState.autoCheckAtStart, size <= 16777216 ? 1 : 0);
  }
}

TEST(SplitAtBar, SplitsAtTheFirstBar) {
  struct Case {
    const char* text;
    const char* program;
    const char* parameters;
  };
  // With "p|" in front the text has 2 + PATH_CAPACITY - 2 = PATH_CAPACITY characters, and none of
  // them may be lost.
  const std::string longParameters(PATH_CAPACITY - 2, 'x');
  const std::string longText = "p|" + longParameters;
  const Case cases[] = {
      {"setup.exe|/S", "setup.exe", "/S"},
      {"setup.exe", "setup.exe", "(kept)"},
      {"|/S", "|/S", "/S"},
      {"a|b|c", "a", "b|c"},
      {"a |", "a ", ""},
      {longText.c_str(), "p", longParameters.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[PATH_BUFFER_SIZE];
    // Without a bar SplitAtBar leaves parameters alone, so this text must survive; a bar with
    // nothing behind it empties the buffer. A caller that wants no old parameters has to clear it
    // beforehand.
    char parameters[PATH_BUFFER_SIZE] = "(kept)";
    std::snprintf(text, sizeof text, "%s", c.text);
    SplitAtBar(text, parameters);
    EXPECT_STREQ(text, c.program);
    EXPECT_STREQ(parameters, c.parameters);
  }
}

}  // namespace
}  // namespace vzn
