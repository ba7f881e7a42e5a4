#pragma once
// The entry blocks: 'D' for a file (one per part of a split file), 'V' for a
// directory, and the 'I' extension blocks that may follow either.
#include <cstdint>
#include <string>

#include "pack/container/archive_description.h"

namespace vzn {

// What one 'D' block says. ENTRY_LARGE_SIZES in flags selects the 64-bit layout.
struct FileBlockFields {
  uint16_t flags = 0;
  uint8_t filterHeaderFlag = 0;
  uint8_t infoCode = 0;
  uint8_t version = 0;
  uint8_t method = 0;
  uint32_t crc = 0;
  uint32_t attributes = 0;
  uint32_t dosTime = 0;
  uint64_t packedSize = 0;    // of this part
  uint64_t unpackedSize = 0;  // of the whole file
  std::string name;           // the stored bytes
};

// True when either size needs the 64-bit layout.
bool NeedsWideSizes(uint64_t packedSize, uint64_t unpackedSize);

// False when a size does not fit the chosen layout or the block grows too large.
bool FileEntryBlock(const FileBlockFields& fields, std::string* block, std::string* error);
bool DirectoryEntryBlock(uint16_t flags, uint32_t attributes, const std::string& name,
                         std::string* block, std::string* error);

// An 'I' block: its four-letter tag, then body.
RawBlock ExtensionBlock(const char (&tag)[5], const std::string& body);
// The "PHVZ" block with the three times.
RawBlock ExtendedTimesBlock(const ExtendedTimes& times);

}  // namespace vzn
