#pragma once
// A setup program for the tests that does what a test asks: on POSIX a shell
// script, on Windows a copy of the test program itself, which acts as the
// stand-in when its first argument is --stand-in (stand_in_win32.cpp).
//   exit                      ends at once
//   sleep MS MARKER           waits MS milliseconds, then writes MARKER
//   relaunch MS MARKER        starts a copy of itself with "sleep MS MARKER", ends at once
//   record FILE ARGS...       writes its working folder and its arguments into FILE
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/temp_folder.h"
#include "sys/environment.h"

namespace vzn::testing {

#ifdef _WIN32
constexpr char STAND_IN_NAME[] = "setup.exe";
#else
constexpr char STAND_IN_NAME[] = "setup.sh";
#endif

// Puts the stand-in into folder (an engine path) as STAND_IN_NAME.
inline void InstallStandIn(const std::string& folder) {
  const std::filesystem::path target = TempFolder::Native(folder + "\\" + STAND_IN_NAME);
#ifdef _WIN32
  char own[1024];
  GetModulePath(own, sizeof own);
  std::filesystem::copy_file(own, target);
#else
  // Written without execute permission, as extraction leaves it.
  std::ofstream(target) << R"script(#!/bin/sh
case "$1" in
  exit) exit 0 ;;
  sleep) sleep "$(($2 / 1000)).$(printf %03d $(($2 % 1000)))"; echo done > "$3" ;;
  relaunch) "$0" sleep "$2" "$3" & ;;
  record) out="$2"; shift 2; { pwd -P; for a in "$@"; do printf '[%s]\n' "$a"; done; } > "$out" ;;
esac
)script";
#endif
}

// The parameters that make the stand-in do words (quoted for the platform's
// way of splitting them).
inline std::string StandInParameters(const std::vector<std::string>& words) {
#ifdef _WIN32
  std::string text = "--stand-in";
  for (const std::string& word : words) text += " \"" + word + "\"";
#else
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "'" : " '") + word + "'";
#endif
  return text;
}

// A path as the stand-in gets it in its arguments.
inline std::string NativeText(const std::string& enginePath) {
  return TempFolder::Native(enginePath).string();
}

}  // namespace vzn::testing
