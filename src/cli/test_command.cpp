// vzn test: decodes every entry and checks it, reports each damaged entry and
// a summary.
#include <cstdio>

#include "cli/archive_session.h"
#include "cli/listing.h"
#include "cli/shown_text.h"
#include "sys/result_code.h"

namespace vzn::cli {

int RunTest(const Arguments& args) {
  ArchiveOptions options;
  bool archiveSeen = false;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    if (!cursor.IsOption()) {
      if (archiveSeen) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "test takes one ARCHIVE"};
      options.archive = cursor.Name();
      archiveSeen = true;
    } else if (!TakeArchiveOption(cursor, &options)) {
      cursor.Unknown();
    }
  }
  if (!archiveSeen) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "test needs an ARCHIVE"};

  ArchiveSession session(options, nullptr);
  session.Open();
  const SignatureInfo signature = session.CheckSignature();
  std::printf("signature: %s\n", ShownText(SignatureText(signature)).c_str());
  // A damaged entry is reported and the run goes on, so that one test finds
  // every damaged entry.
  ExtractOptions extractOptions = {};
  extractOptions.size = sizeof extractOptions;
  extractOptions.keepBrokenFiles = 1;
  session.Archive().SetOptions(OPTIONS_EXTRACTION, &extractOptions);
  session.Check();
  size_t tested = 0;
  std::vector<EntryReport> failures;
  session.OnEntryDone([&](const EntryReport& report) {
    ++tested;
    if (report.result != 0) failures.push_back(report);
  });
  session.Archive().Test();
  session.Check();

  for (const EntryReport& failure : failures)
    std::printf("FAILED %s: %s (%d)\n", ShownText(failure.name).c_str(), DescribeResult(failure.result), failure.result);
  // Folders hold nothing to test; the engine reports files only.
  std::printf("%zu file%s tested, %zu damaged\n", tested, tested == 1 ? "" : "s", failures.size());
  if (failures.empty()) return 0;
  throw CommandFailure{failures.front().result,
                       std::to_string(failures.size()) + " of " + std::to_string(tested) + " files are damaged"};
}

}  // namespace vzn::cli
