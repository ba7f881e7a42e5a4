#pragma once
// One block of the header walk as the reader understands it: a file ('D') or
// directory ('V') entry with what belongs to it, or another block.
#include <cstdint>

#include "sys/file_time.h"

namespace vzn {

struct EntryRecord {
  char* name;                 // normalised name; a 272-byte buffer of the caller
  uint32_t nameLength;        // name bytes taken from a file entry (at most 270)
  uint64_t packedSize;
  uint64_t unpackedSize;
  uint32_t dosTime;
  uint32_t attributes;
  uint32_t version;
  uint32_t crc;
  uint32_t infoCode;
  uint32_t method;
  uint32_t commentLength;
  char* comment;              // owned by whoever holds the record
  uint32_t encryption;        // 0 none, 1 AES-128, 2 AES-256
  uint32_t isEntry;
  uint32_t methodCode;        // set by the listing only
  uint32_t hasExtendedTimes;
  FileTime creationTime;      // local time, valid with hasExtendedTimes
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  int64_t blockPosition;
  uint32_t flags;
  uint32_t blockType;
  uint32_t filterHeaderFlag;
  uint32_t headerSize;
  uint32_t headerCrc;
  int64_t dsBlockPosition;
  int64_t laBlockPosition;
  int64_t commentPosition;
};

}  // namespace vzn
