// The walk from block to block. All sizes and counts here come from the file
// and are checked before use: every step moves forward, and no sum wraps.
#include <cstdint>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "sys/result_code.h"

namespace vzn {

// Auxiliary-data block.
constexpr uint32_t AUXILIARY_VALUE = 12;
constexpr uint32_t AUXILIARY_COUNT_B = 16;
constexpr uint32_t AUXILIARY_COUNT_A = 24;
constexpr uint32_t AUXILIARY_BLOCK_MIN_SIZE = AUXILIARY_COUNT_A + 8;

constexpr uint32_t DICTIONARY_BASE_KIB = 32;

// dataSize: the (A * 256 + B) * 2 bytes that follow the block.
bool ArchiveReader::ReadAuxiliaryBlock(uint64_t& dataSize) {
  const uint8_t* block = headerBuffer;
  if (BlockSize(block) < AUXILIARY_BLOCK_MIN_SIZE) return Fail(RESULT_INVALID_DATA);
  const uint64_t countA = LoadField64(block + AUXILIARY_COUNT_A);
  const uint64_t countB = LoadField64(block + AUXILIARY_COUNT_B);
  uint64_t units;
  if (__builtin_mul_overflow(countA, uint64_t{256}, &units) || __builtin_add_overflow(units, countB, &units) ||
      __builtin_mul_overflow(units, uint64_t{2}, &dataSize))
    return Fail(RESULT_INVALID_DATA);
  auxValue = LoadLe32(block + AUXILIARY_VALUE);
  auxBlockSeen = true;
  return true;
}

bool ArchiveReader::AddToHeaderSize(EntryRecord& record, uint32_t bytes) {
  if (__builtin_add_overflow(record.headerSize, bytes, &record.headerSize)) return Fail(RESULT_INVALID_DATA);
  return true;
}

// A position past what 64 bits can hold is damage, not a place to seek to.
bool ArchiveReader::AdvanceWalk(uint32_t headerSize, uint64_t dataSize) {
  uint64_t advance;
  int64_t next;
  if (__builtin_add_overflow(dataSize, uint64_t{headerSize}, &advance) || advance > INT64_MAX ||
      __builtin_add_overflow(walkPosition, static_cast<int64_t>(advance), &next))
    return Fail(RESULT_INVALID_DATA);
  walkPosition = next;
  return true;
}

// Each block read consumes bytes of the file, so the chain ends at the
// latest where the file does.
bool ArchiveReader::ReadExtensionChain(EntryRecord& record, uint16_t flags) {
  while (flags & BLOCK_EXTENSION_FOLLOWS) {
    const int64_t position = TellPosition(archiveFile_);
    if (position < 0) return Fail(RESULT_ACCESS_DENIED);
    uint32_t storedLength;
    if (!ReadBlock(archiveFile_, encryptedHeaders, storedLength)) return false;
    if (BlockType(headerBuffer) == BLOCK_EXTENSION && !ReadExtensionBlock(record, position)) return false;
    if (!AddToHeaderSize(record, Occupied(storedLength))) return false;
    flags = BlockFlags(headerBuffer);
  }
  return true;
}

// A position past the end of the file is where the data has ended, even on
// systems that refuse to seek that far.
bool ArchiveReader::SeekToWalkPosition() {
  if (SeekTo(archiveFile_, walkPosition, SEEK_FROM_START) >= 0) return true;
  const int64_t fileLength = GetFileLength(archiveFile_);
  if (fileLength >= 0 && walkPosition >= fileLength) return false;
  return Fail(RESULT_ACCESS_DENIED);
}

bool ArchiveReader::ReadNextHeader(EntryRecord& record) {
  if (!SeekToWalkPosition()) return false;
  record.blockPosition = walkPosition;
  record.dsBlockPosition = record.laBlockPosition = record.commentPosition = -1;
  uint32_t storedLength;
  if (!ReadBlock(archiveFile_, encryptedHeaders, storedLength)) return false;
  const uint8_t type = BlockType(headerBuffer);
  const uint16_t flags = BlockFlags(headerBuffer);
  record.blockType = type;
  record.headerSize = Occupied(storedLength);
  uint64_t dataSize = 0;
  switch (type) {
    case BLOCK_AUXILIARY:  // takes no extension blocks and no comment
      return ReadAuxiliaryBlock(dataSize) && AdvanceWalk(record.headerSize, dataSize);
    case BLOCK_AUTHENTICITY:  // the walk stops at it
      authBlockPosition = walkPosition;
      authBlockSeen = true;
      walkEndMarkSeen = true;
      return false;
    case BLOCK_END:
      walkEndMarkSeen = true;
      return false;
    case BLOCK_FILE:
      if (!ReadFileBlock(record)) return false;
      dataSize = record.packedSize;
      break;
    case BLOCK_DIRECTORY:
      if (!ReadDirectoryBlock(record)) return false;
      break;
    default:  // unknown: skipped by its size
      record.isEntry = 0;
      record.packedSize = record.unpackedSize = 0;
      break;
  }
  if (!ReadExtensionChain(record, flags)) return false;
  if (record.isEntry && (flags & ENTRY_HAS_COMMENT)) {
    const uint32_t commentBytes = ReadCommentBlockIn(archiveFile_, CURRENT_POSITION, &record);
    if (resultCode_ != 0 || !AddToHeaderSize(record, commentBytes)) return false;
  }
  return AdvanceWalk(record.headerSize, dataSize);
}

bool ArchiveReader::FindFirstEntry(int64_t& position) {
  walkPosition = archiveOffset + archiveHeaderSize;
  continuationAllowed = true;
  char name[PATH_BUFFER_SIZE];
  EntryRecord record;
  bool found;
  do {
    std::memset(&record, 0, sizeof record);
    record.name = name;
    name[0] = '\0';
    found = ReadNextHeader(record);
    ReleaseEntryComment(record);
  } while (found && !record.isEntry);
  continuationAllowed = false;
  if (!found) return false;
  position = record.blockPosition;
  const uint32_t code = (record.flags & ENTRY_DICTIONARY_MASK) >> ENTRY_DICTIONARY_SHIFT;
  dictionarySize = DICTIONARY_BASE_KIB << code;
  return true;
}

}  // namespace vzn
