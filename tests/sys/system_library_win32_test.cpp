/*
 * Checks that system libraries come from the system folder and that functions are found in them by
 * name. The first test plants a loadable file beside the program and tries it before and after the
 * search is restricted.
 */
#include "sys/system_library_win32.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "sys/environment.h"

namespace vzn {
namespace {

std::string Lowered(std::string text) {
  // The cast keeps negative char values away from tolower, which is undefined for them.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string SystemFolder() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  return Lowered(std::string(folder, length));
}

// A library planted beside the program loads by the default search until the
// search is restricted; the system's own libraries still load.
TEST(SystemLibraryTest, LoadsFromTheSystemFolderOnly) {
  char own[MAX_PATH];
  ASSERT_TRUE(GetModulePath(own, sizeof own));
  const std::filesystem::path planted =
      std::filesystem::path(own).parent_path() / "vzn_planted_library.dll";
  // The program's own image serves as the planted library. Overwriting copes with a copy left by
  // an interrupted run.
  std::filesystem::copy_file(own, planted, std::filesystem::copy_options::overwrite_existing);
  HMODULE loaded = LoadLibraryA("vzn_planted_library.dll");
  EXPECT_NE(loaded, nullptr) << "the planted file is a loadable image";
  if (loaded != nullptr) FreeLibrary(loaded);
  EXPECT_EQ(LoadSystemLibrary("vzn_planted_library.dll"), nullptr);

  // The restriction also governs later plain LoadLibraryA calls, so the default search had to be
  // tried before it.
  RestrictLibrarySearchToSystemFolder();
  EXPECT_EQ(LoadLibraryA("vzn_planted_library.dll"), nullptr);
  std::filesystem::remove(planted);

  HMODULE psapi = LoadSystemLibrary("psapi.dll");
  ASSERT_NE(psapi, nullptr);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(psapi, path, MAX_PATH), 0u);
  // Finding the folder at position 0 means the path starts with it. The added backslash rules out
  // a folder whose name merely begins the same way.
  EXPECT_EQ(Lowered(path).rfind(SystemFolder() + "\\", 0), 0u) << path;
  FreeLibrary(psapi);
}

TEST(SystemLibraryTest, LooksUpFunctions) {
  HMODULE kernel = LoadSystemLibrary("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  using TickFunction = DWORD(WINAPI*)();
  const auto tick = LookUpFunction<TickFunction>(kernel, "GetTickCount");
  ASSERT_NE(tick, nullptr);
  EXPECT_NE(tick(), 0u);
  EXPECT_EQ(LookUpFunction<TickFunction>(kernel, "NoSuchFunction"), nullptr);
  FreeLibrary(kernel);
}

}  // namespace
}  // namespace vzn
