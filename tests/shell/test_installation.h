#pragma once
// The installation of a fresh process for one test: zeroed as a new
// process's, with the test's front end, and its own file closed again at the
// end so that the test's folder can go.
#include "fs/file.h"
#include "shell/installation.h"

namespace vzn::testing {

struct TestInstallation : Installation {
  explicit TestInstallation(FrontEnd* testFrontEnd = nullptr) : Installation{} { frontEnd = testFrontEnd; }
  ~TestInstallation() {
    if (runState.ownFile != INVALID_FILE) CloseFile(runState.ownFile);
  }
  TestInstallation(const TestInstallation&) = delete;
  TestInstallation& operator=(const TestInstallation&) = delete;
};

}  // namespace vzn::testing
