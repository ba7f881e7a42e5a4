#pragma once
// What list shows: the archive's information and its entries, as a table
// for people or as one JSON object for scripts.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_records.h"
#include "archive/entry_record.h"

namespace vzn::cli {

struct Listing {
  std::string archive;  // as given
  std::string comment;
  ArchiveInfo info;
  std::vector<const EntryRecord*> entries;
};

std::string ListingTable(const Listing& listing);
std::string ListingJson(const Listing& listing);

// The fields as both forms write them.
bool IsDirectoryEntry(const EntryRecord& entry);
// "YYYY-MM-DDThh:mm:ss" of a DOS stamp (local time, so no zone); the
// separator stands between date and time. Empty for 0: directory entries
// carry no time.
std::string DosTimeText(uint32_t dosTime, char separator);
// ISO 8601 in UTC ("...Z").
std::string FileTimeText(FileTime utc);
// The CRC-32 as commonly published (the archive keeps the register uninverted).
std::string CrcText(uint32_t storedCrc);
// "verified, signed by NAME at TIME" or "none": whether the archive carries a
// signature that checked out (a signature that did not fails the command).
std::string SignatureText(const SignatureInfo& signature);
// The signer key's SHA-256 in hex (as `vzn hash --algo sha256` prints it for
// the signer's public-key file); empty when nothing was verified.
std::string FingerprintText(const SignatureInfo& signature);
// "none", "aes128", "aes256", or "kind N" for a kind that the reader does not know.
std::string EncryptionName(uint32_t kind);

}  // namespace vzn::cli
