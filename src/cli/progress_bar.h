#pragma once
// The progress line of long operations, drawn on standard error only when it
// is a terminal; elsewhere every call does nothing.
#include <chrono>
#include <cstdint>
#include <string>

namespace vzn::cli {

class ProgressBar {
 public:
  ProgressBar();
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // A new stretch of work (one volume, one archive) of total bytes.
  void Start(uint64_t total);
  void SetItem(const std::string& name);
  void Advance(uint64_t bytes);
  // Clears the line, so that whatever is printed next starts clean.
  void Finish();

 private:
  void Draw(bool force);

  bool enabled_;
  bool drawn_ = false;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  std::string item_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace vzn::cli
