#pragma once
// Installers that the writer builds into a test's folder, read as the
// program reads its own file, with the system's temporary folder pointed at
// a folder of the test so that what a run leaves behind can be seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/file.h"
#include "handoff/stand_in.h"
#include "pack/container/archive_writer.h"
#include "pack/installer/payload_writer.h"
#include "shell/payload_locator.h"
#include "shell/scripted_front_end.h"
#include "shell/shell_test_support.h"
#include "shell/test_installation.h"
#include "sys/environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vzn::testing {

inline std::string ArchiveBytes(const ArchiveDescription& archive) {
  std::vector<std::string> volumes;
  std::string error;
  EXPECT_TRUE(BuildArchive(archive, &volumes, nullptr, &error)) << error;
  return volumes.empty() ? std::string() : volumes[0];
}

// Settings of a silent run that starts `setup` with `parameters`.
inline SfxSettingsValues SilentSetup(const std::string& setup, const std::string& parameters = "") {
  SfxSettingsValues settings;
  settings.silent = 1;
  settings.setupProgram = parameters.empty() ? setup : setup + "|" + parameters;
  return settings;
}

inline void WriteInstaller(const std::string& path, const SfxSettingsValues& settings,
                           const std::string& archive, const std::string& stub = "stub image") {
  PayloadSpec payload;
  payload.stub = stub;
  payload.languageText = MakeLanguageText();
  payload.settings = settings;
  payload.archive = archive;
  std::string installer, error;
  ASSERT_TRUE(BuildInstaller(payload, &installer, &error)) << error;
  ASSERT_TRUE(WriteWholeFile(path, installer));
}

// The run state of a fresh process whose own file is path, with its payload read.
inline void LocateInstaller(Installation& installation, const std::string& path) {
  RunState& runState = installation.runState;
  if (runState.ownFile != INVALID_FILE) CloseFile(runState.ownFile);
  runState = RunState{};
  ASSERT_LT(path.size(), sizeof runState.ownPath);
  path.copy(runState.ownPath, path.size());
  ASSERT_EQ(LocatePayload(installation), 0);
}

// The system's temporary folder (TMPDIR, TMP on Windows) is a folder of the
// test while this lives.
class TemporaryFolderScope {
 public:
  explicit TemporaryFolderScope(const std::string& folder) {
    const char* old = std::getenv(NAME);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    Set(TempFolder::Native(folder).string().c_str());
  }
  ~TemporaryFolderScope() { Set(hadOld_ ? old_.c_str() : nullptr); }
  TemporaryFolderScope(const TemporaryFolderScope&) = delete;
  TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

 private:
#ifdef _WIN32
  static constexpr const char* NAME = "TMP";
  static void Set(const char* value) {
    SetEnvironmentVariableA(NAME, value);
    _putenv_s(NAME, value != nullptr ? value : "");
  }
#else
  static constexpr const char* NAME = "TMPDIR";
  static void Set(const char* value) { value != nullptr ? setenv(NAME, value, 1) : unsetenv(NAME); }
#endif
  bool hadOld_ = false;
  std::string old_;
};

// The names in a folder (an engine path), sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(TempFolder::Native(folder)))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A test's folder with tmp\ as the system's temporary folder, the stand-in
// setup program (handoff/stand_in.h) to pack, and an installation with a
// scripted front end.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    ASSERT_TRUE(MakeDirectory(folder_.Path("tmp").c_str()));
    ASSERT_TRUE(MakeDirectory(folder_.Path("stand-in").c_str()));
    InstallStandIn(folder_.Path("stand-in"));
    standIn_ = ReadWholeFile(folder_.Path(std::string("stand-in\\") + STAND_IN_NAME));
    ASSERT_TRUE(GetCurrentFolder(startFolder_, sizeof startFolder_));
  }

  void TearDown() override {
    char folder[PATH_BUFFER_SIZE];
    ASSERT_TRUE(GetCurrentFolder(folder, sizeof folder));
    EXPECT_STREQ(folder, startFolder_) << "the current folder is restored";
  }

  // The stand-in as the setup program, and a file in a folder.
  ArchiveDescription WithStandIn(std::vector<ArchiveItem> more = {}) const {
    ArchiveDescription archive;
    archive.items = {FileEntry(STAND_IN_NAME, standIn_), FileEntry("data\\notes.txt", "notes")};
    archive.items.insert(archive.items.end(), more.begin(), more.end());
    return archive;
  }

  // The installer written as installer.exe and read as a fresh process would.
  void Locate(const SfxSettingsValues& settings, const std::string& archive) {
    WriteInstaller(Installer(), settings, archive);
    LocateInstaller(installation_, Installer());
  }

  std::string Installer() const { return folder_.Path("installer.exe"); }
  std::vector<std::string> LeftInTemp() const { return FolderNames(folder_.Path("tmp")); }

  TempFolder folder_;
  TemporaryFolderScope temporary_{folder_.Path("tmp")};
  ScriptedFrontEnd frontEnd_;
  TestInstallation installation_{&frontEnd_};
  RunState& runState = installation_.runState;
  std::string standIn_;
  char startFolder_[PATH_BUFFER_SIZE] = "";
};

}  // namespace vzn::testing
