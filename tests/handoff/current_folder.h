#pragma once
// Makes a folder the current one for a test's scope, as the installation run
// does before it starts the setup program.
#include <filesystem>

namespace vzn::testing {

class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolderScope() { std::filesystem::current_path(saved_); }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace vzn::testing
