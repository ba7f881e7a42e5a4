/*
 * Decides what happens to files that exist already. The constructor turns the mode word into mode_
 * or throws, Apply carries the mode into the extraction options, and Answer settles a single file,
 * keeping a reply meant for the rest of the run in standingAnswer_.
 */
#include "cli/overwrite_policy.h"

#include "cli/command.h"
#include "cli/terminal.h"

namespace vzn::cli {
namespace {

constexpr int kOverwrite = 0;
constexpr int kSkip = 1;
constexpr int kStop = 2;

}  // namespace

OverwritePolicy::OverwritePolicy(const std::string& mode) {
  if (mode == "always") mode_ = Mode::Always;
  else if (mode == "never") mode_ = Mode::Never;
  else if (mode == "newer") mode_ = Mode::Newer;
  else if (mode == "ask") mode_ = Mode::Ask;
  else throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--overwrite takes always, never, newer or ask"};
  if (mode_ == Mode::Ask && !InputIsTerminal())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--overwrite ask needs a terminal to ask on"};
}

void OverwritePolicy::Apply(ExtractOptions& options) const {
  // Never and Ask set both fields alike; Answer is what tells them apart.
  options.overwriteWithoutAsking = mode_ == Mode::Always ? 1 : 0;
  options.overwriteMode = mode_ == Mode::Newer ? OVERWRITE_MISSING_OR_OLDER : OVERWRITE_ASK;
}

int OverwritePolicy::Answer(const std::string& path) {
  if (mode_ == Mode::Never) return kSkip;
  // The test is >= 0 because kOverwrite is 0 and -1 means no standing reply.
  if (standingAnswer_ >= 0) return standingAnswer_;
  const std::string question =
      "'" + path + "' exists. Overwrite? [y]es, [n]o, [A]ll, [N]one, [q]uit: ";
  for (;;) {
    std::string answer;
    // A failed read stops like "q"; other input, even "yes", repeats the question.
    if (!ReadTerminalLine(question, true, &answer) || answer == "q") return kStop;
    if (answer == "y") return kOverwrite;
    if (answer == "n") return kSkip;
    if (answer == "A") return standingAnswer_ = kOverwrite;
    if (answer == "N") return standingAnswer_ = kSkip;
  }
}

}  // namespace vzn::cli
