#pragma once
// The records that cross the archive object's interface: option records,
// the archive information of a listing, the signature outcome, the run log.
#include <cstdint>

#include "archive/entry_list.h"
#include "fs/file.h"
#include "sys/file_time.h"

namespace vzn {

constexpr int32_t OPTIONS_CREATION = 1;
constexpr int32_t OPTIONS_EXTRACTION = 2;

constexpr uint32_t SIGNER_FINGERPRINT_SIZE = 32;

// The outcome of the last signature check.
struct SignatureInfo {
  int32_t verified;                    // 1 after a successful check
  char signerName[PATH_BUFFER_SIZE];
  FileTime signedAt;                   // UTC
  // SHA-256 of the signer's public-key record. The certificate's blocks are
  // each checked alone, so a name can be spliced from another certificate:
  // the key's fingerprint is what identifies the signer.
  uint8_t signerKeyFingerprint[SIGNER_FINGERPRINT_SIZE];
};

// ExtractOptions::pathMode
constexpr uint32_t PATH_MODE_NAMES_ONLY = 0;
constexpr uint32_t PATH_MODE_STRIP_BASE = 1;
// ExtractOptions::overwriteMode
constexpr uint32_t OVERWRITE_ASK = 0;
constexpr uint32_t OVERWRITE_MISSING_OR_OLDER = 1;
constexpr uint32_t OVERWRITE_EXISTING_OLDER = 2;

struct ExtractOptions {
  uint32_t size;                       // sizeof(ExtractOptions), checked by SetOptions
  uint32_t keepBrokenFiles;
  uint32_t pathMode;
  char unusedPath[PATH_BUFFER_SIZE];
  char basePath[PATH_BUFFER_SIZE];
  char destination[PATH_BUFFER_SIZE];
  uint32_t attributeMode;              // 0 stored, 1 without 0x20, 2 with 0x20, other: none
  uint32_t overwriteWithoutAsking;
  uint32_t logEnabled;
  uint32_t ignoreSignatureMismatch;
  uint32_t restoreExtendedTimes;
  uint32_t overwriteMode;
  // Nonzero: an entry whose name cannot be written here is reported and
  // passed over, and its failure ends the run only once every other entry
  // is done. Zero: it ends the run at once.
  uint32_t passOverRefusedNames;
};

struct CreationOptions {
  uint32_t size;                       // sizeof(CreationOptions), checked by SetOptions
  char filePassword[PATH_BUFFER_SIZE];
  char directoryPassword[PATH_BUFFER_SIZE];
  uint32_t encryptionKind;             // 2 -> AES-128; 3, 4 -> AES-256; other: none
  uint32_t encryptDirectory;
  uint32_t keepAbsolutePaths;
  char basePath[PATH_BUFFER_SIZE];
  uint32_t logLevel;
  uint32_t signatureDigest;
  const void* attached;                // optional record; its third 32-bit field is its size
};

struct ArchiveInfo {
  uint32_t reserved0;
  uint32_t isVersion2;
  uint32_t versionMajor;
  uint32_t versionMinor;
  uint32_t dictionarySize;             // KiB
  uint32_t commentFlags;
  uint32_t auxValue;
  uint32_t encryption;                 // 2: AES-128 seen, 4: AES-256 seen
  uint32_t solid;
  uint32_t infoCode;
  uint32_t fileCount;
  uint64_t packedTotal;
  uint64_t unpackedTotal;
  uint32_t ratio;
  SignatureInfo signature;
  uint32_t encryptedHeaders;
  uint32_t multiVolume;
  uint32_t reserved[8];
};

// Run log: a record for the run (kind 0) and one per entry (kind 1).
struct LogRecord {
  SystemTime startTime;
  SystemTime endTime;
  int32_t kind;
  int32_t result;
  int32_t level;
  int32_t operation;
  char* text;                          // owned: archive path or destination path
};

struct RunLog {
  EntryList* records;                  // items: LogRecord
  int32_t operation;                   // 5 extract, 6 test
  int32_t level;
  SystemTime entryStartTime;
};

}  // namespace vzn
