#pragma once
// A fresh folder under the temporary folder, removed with everything in it at
// the end of the test. Paths are in the engine's '\' form on every system.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fs/file.h"
#include "sys/environment.h"
#include "sys/randomness.h"

namespace vzn::testing {

class TempFolder {
 public:
  TempFolder() {
    char temp[PATH_BUFFER_SIZE];
    unsigned char tag[8];
    if (!GetTempFolder(temp, sizeof temp) || !SystemRandomBytes(tag, sizeof tag)) return;
    std::string folder = std::string(temp) + "vzn_fs_";
    for (unsigned char byte : tag) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      folder += hex;
    }
    if (MakeDirectory(folder.c_str())) root_ = folder + '\\';
  }
  // Removes only the folder that this object created.
  ~TempFolder() {
    if (!Ready()) return;
    std::error_code ignored;
    std::filesystem::remove_all(Native(root_), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool Ready() const { return !root_.empty(); }
  // The engine path of relative (given in '\' form) inside the folder.
  std::string Path(const std::string& relative) const { return root_ + relative; }

  // The path as the system's own functions take it.
  static std::filesystem::path Native(std::string path) {
#ifndef _WIN32
    for (char& c : path)
      if (c == '\\') c = '/';
#endif
    return path;
  }

 private:
  std::string root_;
};

}  // namespace vzn::testing
