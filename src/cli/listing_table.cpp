/*
 * Formats a Listing as the text table that people read and returns it as one string, printing
 * nothing itself. ListingTable writes the header lines, then one Row per entry in the listing's
 * order, then a line of totals that it sums on the way. Text that comes from the archive, such as
 * names and the comment, passes through ShownText or ShownLines before it is joined in.
 */
#include <cstdio>

#include "cli/listing.h"
#include "cli/shown_text.h"
#include "fs/file.h"

namespace vzn::cli {
namespace {

std::string MethodName(uint32_t method) { return method == 0 ? "store" : "m" + std::to_string(method); }

// D directory, R read-only, H hidden, S system, A archive; '.' where unset.
std::string AttributeLetters(uint32_t attributes) {
  static const struct {
    uint32_t bit;
    char letter;
  } kLetters[] = {{ATTRIBUTE_DIRECTORY, 'D'}, {ATTRIBUTE_READONLY, 'R'}, {ATTRIBUTE_HIDDEN, 'H'},
                  {ATTRIBUTE_SYSTEM, 'S'},    {ATTRIBUTE_ARCHIVE, 'A'}};
  std::string letters;
  // Each bit has a fixed place, so the result is five characters wide for every entry and the
  // column lines up: directory plus hidden gives "D.H..".
  for (const auto& entry : kLetters) letters += (attributes & entry.bit) != 0 ? entry.letter : '.';
  return letters;
}

std::string Properties(const ArchiveInfo& info) {
  std::string text;
  // The separator goes before each property but the first, so no trailing comma has to be removed.
  const auto add = [&text](const std::string& property) { text += (text.empty() ? "" : ", ") + property; };
  if (info.solid != 0) add("solid");
  if (info.multiVolume != 0) add("multi-volume");
  if (info.encryptedHeaders != 0) add("encrypted list of entries");
  add("signature: " + SignatureText(info.signature));
  return text;
}

std::string Row(const EntryRecord& entry) {
  const bool directory = IsDirectoryEntry(entry);
  char row[160];
  std::snprintf(row, sizeof row, "%12llu %12llu  %-6s %-19s  %s  %-8s  %-7s  ",
                static_cast<unsigned long long>(entry.unpackedSize),
                static_cast<unsigned long long>(entry.packedSize), MethodName(entry.method).c_str(),
                DosTimeText(entry.dosTime, ' ').c_str(), AttributeLetters(entry.attributes).c_str(),
                directory ? "" : CrcText(entry.crc).c_str(), EncryptionName(entry.encryption).c_str());
  // The name joins as a string after the fixed columns, so its length does not count against the
  // 160 bytes of row.
  return row + ShownText(entry.name) + "\n";
}

}  // namespace

std::string ListingTable(const Listing& listing) {
  std::string text = "Archive: " + ShownText(listing.archive) + "\n";
  const std::string properties = Properties(listing.info);
  if (!properties.empty()) text += "         " + ShownText(properties) + "\n";
  if (!listing.comment.empty()) text += "Comment: " + ShownLines(listing.comment) + "\n";
  text += "\n        Size       Packed  Method Modified             Attr   CRC       Encrypt  Name\n";
  uint64_t size = 0;
  uint64_t packed = 0;
  size_t files = 0;
  for (const EntryRecord* entry : listing.entries) {
    text += Row(*entry);
    // A directory gets a row but adds nothing to the sums or to files. With 5 entries of which 2
    // are directories, files ends at 3 and folders is 5 - 3 = 2.
    if (IsDirectoryEntry(*entry)) continue;
    size += entry->unpackedSize;
    packed += entry->packedSize;
    ++files;
  }
  const size_t folders = listing.entries.size() - files;
  char total[160];
  std::snprintf(total, sizeof total, "%12llu %12llu  %llu files, %llu folders\n",
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(packed),
                static_cast<unsigned long long>(files), static_cast<unsigned long long>(folders));
  return text + total;
}

}  // namespace vzn::cli
