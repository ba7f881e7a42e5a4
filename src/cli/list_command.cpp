// vzn list: the archive's entries as a table, or as JSON with --json.
#include <cstdio>

#include "cli/archive_session.h"
#include "cli/listing.h"

namespace vzn::cli {

int RunList(const Arguments& args) {
  ArchiveOptions options;
  bool json = false;
  bool archiveSeen = false;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    if (!cursor.IsOption()) {
      // Unlike extract, list takes no patterns, so a second plain argument is an error.
      if (archiveSeen) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "list takes one ARCHIVE"};
      options.archive = cursor.Name();
      archiveSeen = true;
    } else if (cursor.Name() == "--json") {
      cursor.NoValue();
      json = true;
    } else if (!TakeArchiveOption(cursor, &options)) {
      cursor.Unknown();
    }
  }
  if (!archiveSeen) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "list needs an ARCHIVE"};

  // Listing extracts nothing, so there is no overwrite policy to pass.
  ArchiveSession session(options, nullptr);
  session.Open();
  ArchiveHandler& archive = session.Archive();
  Listing listing{options.archive, session.Comment(), {}, {}};
  ArchiveList include(archive, LIST_KIND_PATTERNS);
  include.AddPattern("*.*");
  ArchiveList entries(archive, LIST_KIND_ENTRIES);
  archive.List(include.Get(), nullptr, nullptr, entries.Get(), &listing.info);
  session.Check();
  // The signature result arrives in listing.info during List, so it can be required only now; this
  // still comes before any output.
  session.RequireSignature(listing.info.signature);
  // The listing keeps plain pointers taken from these nodes, so entries has to stay alive until
  // the text is made.
  for (const EntryListNode* node = entries.Get()->first; node != nullptr; node = node->next)
    listing.entries.push_back(static_cast<const EntryRecord*>(node->item));
  std::fputs((json ? ListingJson(listing) : ListingTable(listing)).c_str(), stdout);
  return 0;
}

}  // namespace vzn::cli
