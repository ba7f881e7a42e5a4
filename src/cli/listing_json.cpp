/*
 * Writes a listing as one JSON object: the archive's facts first, then an array of entries in the
 * order of the listing. A single JsonWriter is handed down, and each helper adds one complete
 * object at the place its caller has prepared. The keys are the same whatever the archive holds,
 * with null for an empty text, so scripts need not test whether a key exists.
 */
#include "cli/json_writer.h"
#include "cli/listing.h"

namespace vzn::cli {
namespace {

void WriteArchive(JsonWriter& json, const Listing& listing) {
  const ArchiveInfo& info = listing.info;
  json.BeginObject();
  json.Key("solid");
  json.Bool(info.solid != 0);
  json.Key("multiVolume");
  json.Bool(info.multiVolume != 0);
  json.Key("encryptedHeaders");
  json.Bool(info.encryptedHeaders != 0);
  json.Key("comment");
  json.StringOrNull(listing.comment);
  const SignatureInfo& signature = info.signature;
  json.Key("signature");
  json.BeginObject();
  json.Key("verified");
  json.Bool(signature.verified == 1);
  json.Key("signer");
  json.StringOrNull(signature.signerName);
  json.Key("signerKey");
  json.StringOrNull(FingerprintText(signature));
  json.Key("signedAt");
  // A time of 0 stands for no signing time and becomes null instead of being converted to a date.
  json.StringOrNull(signature.signedAt != 0 ? FileTimeText(signature.signedAt) : "");
  json.EndObject();
  json.EndObject();
}

void WriteEntry(JsonWriter& json, const EntryRecord& entry) {
  const bool directory = IsDirectoryEntry(entry);
  json.BeginObject();
  json.Key("name");
  json.String(entry.name);
  json.Key("directory");
  json.Bool(directory);
  json.Key("size");
  json.Number(entry.unpackedSize);
  json.Key("packedSize");
  json.Number(entry.packedSize);
  json.Key("method");
  json.Number(entry.method);
  json.Key("version");
  json.Number(entry.version);
  json.Key("crc");
  // A directory gets null, as inverting its crc field would show a checksum for content it does
  // not have.
  json.StringOrNull(directory ? "" : CrcText(entry.crc));
  json.Key("attributes");
  json.Number(entry.attributes);
  json.Key("modified");
  json.StringOrNull(DosTimeText(entry.dosTime, 'T'));
  json.Key("encryption");
  json.String(EncryptionName(entry.encryption));
  json.EndObject();
}

}  // namespace

std::string ListingJson(const Listing& listing) {
  JsonWriter json;
  json.BeginObject();
  json.Key("archive");
  WriteArchive(json, listing);
  json.Key("entries");
  json.BeginArray();
  for (const EntryRecord* entry : listing.entries) WriteEntry(json, *entry);
  json.EndArray();
  json.EndObject();
  // The writer adds no line break after the last bracket, so it is added here.
  return json.Text() + "\n";
}

}  // namespace vzn::cli
