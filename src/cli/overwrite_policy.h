#pragma once
// What extract does with a file that exists already: --overwrite always
// (the default), never, newer (only when the entry is newer) or ask (only
// with a terminal; "all" and "none" answers hold for the rest of the run).
#include <string>

#include "archive/archive_records.h"

namespace vzn::cli {

class OverwritePolicy {
 public:
  // Usage error for an unknown mode, and for "ask" without a terminal.
  explicit OverwritePolicy(const std::string& mode);

  // Sets the fields of the extraction options that the mode decides.
  void Apply(ExtractOptions& options) const;
  // Whether the engine's onOverwrite slot gets a function.
  bool Answers() const { return mode_ == Mode::Never || mode_ == Mode::Ask; }
  // The slot's answer for the file at path (as the system writes it):
  // 0 overwrite, 1 skip, 2 stop.
  int Answer(const std::string& path);

 private:
  enum class Mode { Always, Never, Newer, Ask };
  Mode mode_;
  int standingAnswer_ = -1;  // after "all" or "none"
};

}  // namespace vzn::cli
