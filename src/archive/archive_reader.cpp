// The reader of an archive: finding the archive header in a file, the walk
// from header block to header block with the entry, extension and comment
// blocks it meets, and the blocks' plain or encrypted framing. All sizes,
// lengths and counts here come from the file and are checked before use:
// every step of the walk moves forward, and no sum wraps.
#include "archive/archive_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/block_header.h"
#include "archive/entry_name.h"
#include "sys/codepage.h"
#include "sys/file_time.h"
#include "sys/result_code.h"

namespace vzn {

ArchiveReader::ArchiveReader(int32_t& resultCode, FileHandle& archiveFile, HeaderDecryption& decryption)
    : resultCode_(resultCode), archiveFile_(archiveFile), decryption_(decryption) {}

ArchiveReader::~ArchiveReader() { Release(); }

bool ArchiveReader::Allocate() {
  if (headerBuffer == nullptr) headerBuffer = static_cast<uint8_t*>(std::malloc(HEADER_BUFFER_SIZE));
  readAhead_.Allocate();
  return headerBuffer != nullptr;
}

void ArchiveReader::Release() {
  std::free(headerBuffer);
  readAhead_.Release();
  ReleaseCommentText(archiveComment);
  static_cast<ArchiveState&>(*this) = ArchiveState{};
}

bool ArchiveReader::Fail(int32_t code) {
  RecordFailure(resultCode_, code);
  return false;
}

// In encrypted framing a block takes its 2-byte length prefix and L bytes.
uint32_t ArchiveReader::Occupied(uint32_t storedLength) const {
  return encryptedHeaders ? storedLength + 2 : storedLength;
}

// A magic closer to the end than this is no candidate.
constexpr uint32_t SCAN_TAIL = 18;

// The first block start whose magic sits at offset 7 or later, whose type is
// the archive header's, whose size covers the magic and stays inside the
// scanned bytes, and whose check matches; -1 when there is none.
static int64_t FindArchiveHeader(const uint8_t* bytes, uint32_t count) {
  if (count < SCAN_TAIL) return -1;
  const uint32_t last = count - SCAN_TAIL;
  for (uint32_t i = ARCHIVE_MAGIC_OFFSET; i <= last; ++i) {
    const void* dash = std::memchr(bytes + i, ARCHIVE_MAGIC[0], last - i + 1);
    if (dash == nullptr) break;
    i = static_cast<uint32_t>(static_cast<const uint8_t*>(dash) - bytes);
    if (std::memcmp(bytes + i, ARCHIVE_MAGIC, ARCHIVE_MAGIC_SIZE) != 0) continue;
    const uint32_t start = i - ARCHIVE_MAGIC_OFFSET;
    const uint8_t* block = bytes + start;
    const uint32_t size = BlockSize(block);
    if (BlockType(block) == BLOCK_ARCHIVE_HEADER && size >= ARCHIVE_HEADER_MIN_SIZE &&
        size <= count - start && HeaderCheckMatches(block, size))
      return start;
  }
  return -1;
}

void ArchiveReader::TakeArchiveHeader(const uint8_t* block, int64_t offset) {
  archiveOffset = offset;
  archiveHeaderSize = BlockSize(block);
  const uint16_t flags = BlockFlags(block);
  encryptedHeaders = (flags & ARCHIVE_ENCRYPTED_HEADERS) != 0;
  solid = (flags & ARCHIVE_SOLID) != 0;
  multiVolume = (flags & ARCHIVE_MULTI_VOLUME) != 0;
  lastVolume = (flags & ARCHIVE_LAST_VOLUME) != 0;
  hasArchiveComment = (flags & ARCHIVE_HAS_COMMENT) != 0;
  signedArchive = (flags & ARCHIVE_SIGNED) != 0;
}

// The archive header's block start, -1 when there is none, or -2 when the
// bytes could not be read (result code set).
int64_t ArchiveReader::ScanForArchiveHeader(FileHandle file) {
  const int64_t fileLength = GetFileLength(file);
  if (fileLength < 0) {
    Fail(RESULT_ACCESS_DENIED);
    return -2;
  }
  const uint32_t count = static_cast<uint32_t>(fileLength < ARCHIVE_SCAN_LIMIT ? fileLength : ARCHIVE_SCAN_LIMIT);
  uint8_t* scan = static_cast<uint8_t*>(std::malloc(count + 1));
  if (scan == nullptr) {
    Fail(RESULT_OUT_OF_MEMORY);
    return -2;
  }
  const int64_t got = ReadBytes(file, scan, count);
  const int64_t offset = got >= 0 ? FindArchiveHeader(scan, static_cast<uint32_t>(got)) : -2;
  if (offset >= 0) TakeArchiveHeader(scan + offset, offset);
  std::free(scan);
  if (got < 0) Fail(RESULT_ACCESS_DENIED);
  return offset;
}

bool ArchiveReader::LocateArchive(FileHandle file) {
  readAhead_.Forget();
  const int64_t resume = TellPosition(file);
  if (SeekTo(file, 0, SEEK_FROM_START) < 0) return Fail(RESULT_ACCESS_DENIED);
  const int64_t offset = ScanForArchiveHeader(file);
  SeekTo(file, resume, SEEK_FROM_START);
  if (offset < 0) return false;  // without a result code the caller reports 9977
  // With encrypted headers this may already ask for the directory password.
  if (hasArchiveComment) {
    archiveHeaderSize += ReadCommentBlockIn(file, archiveOffset + archiveHeaderSize, nullptr);
    PlaceFileAtCursor(file);
  }
  return true;
}

bool ArchiveReader::ReadNextHeader(EntryRecord& record) {
  cursor_ = walkPosition;
  return ReadHeaderBlocks(record);
}

bool ArchiveReader::ReadHeaderBlocks(EntryRecord& record) {
  record.blockPosition = walkPosition;
  record.dsBlockPosition = record.laBlockPosition = record.commentPosition = -1;
  uint32_t storedLength;
  if (!ReadBlockAtCursor(archiveFile_, encryptedHeaders, storedLength)) return false;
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

// File entry block.
constexpr uint32_t FILE_FILTER_HEADER_FLAG = 7;
constexpr uint32_t FILE_INFO_CODE = 10;
constexpr uint32_t FILE_VERSION = 11;
constexpr uint32_t FILE_METHOD = 12;
constexpr uint32_t FILE_CRC = 13;
constexpr uint32_t FILE_ATTRIBUTES = 17;
constexpr uint32_t FILE_DOS_TIME = 21;
constexpr uint32_t FILE_PACKED_LOW = 25;
constexpr uint32_t FILE_UNPACKED_LOW = 29;
constexpr uint32_t FILE_NAME_LENGTH = 33;
constexpr uint32_t FILE_NAME = 35;
// With 64-bit sizes.
constexpr uint32_t FILE_PACKED_HIGH = 33;
constexpr uint32_t FILE_UNPACKED_HIGH = 37;
constexpr uint32_t LARGE_FILE_NAME_LENGTH = 41;
constexpr uint32_t LARGE_FILE_NAME = 43;
static_assert(FILE_NAME_LENGTH == FILE_UNPACKED_LOW + 4 && LARGE_FILE_NAME_LENGTH == FILE_UNPACKED_HIGH + 4,
              "the name length follows the sizes");

// Directory entry block.
constexpr uint32_t DIRECTORY_ATTRIBUTES = 7;
constexpr uint32_t DIRECTORY_NAME_LENGTH = 11;
constexpr uint32_t DIRECTORY_NAME = 13;

// The stored length, cut to the bytes that the block holds and to the most
// that a name may take.
static uint32_t NameBytes(const uint8_t* block, uint32_t lengthOffset, uint32_t nameOffset) {
  const uint32_t held = BlockSize(block) - nameOffset;
  const uint32_t stored = LoadField16(block + lengthOffset);
  const uint32_t length = stored < held ? stored : held;
  return length < ENTRY_NAME_MAX_STORED ? length : ENTRY_NAME_MAX_STORED;
}

static uint32_t EncryptionKind(uint16_t flags) {
  if (flags & ENTRY_ENCRYPTED_KIND_1) return 1;
  return (flags & ENTRY_ENCRYPTED_KIND_2) ? 2 : 0;
}

// A block too short for its fixed fields is damaged.
bool ArchiveReader::ReadFileBlock(EntryRecord& record) {
  const uint8_t* block = headerBuffer;
  const uint16_t flags = BlockFlags(block);
  const bool large = (flags & ENTRY_LARGE_SIZES) != 0;
  const uint32_t lengthOffset = large ? LARGE_FILE_NAME_LENGTH : FILE_NAME_LENGTH;
  const uint32_t nameOffset = large ? LARGE_FILE_NAME : FILE_NAME;
  if (BlockSize(block) < nameOffset) return Fail(RESULT_INVALID_DATA);
  record.nameLength = NameBytes(block, lengthOffset, nameOffset);
  NormaliseEntryName(block + nameOffset, record.nameLength, (flags & ENTRY_OEM_NAME) != 0, false, record.name);
  record.packedSize = LoadLe32(block + FILE_PACKED_LOW);
  record.unpackedSize = LoadLe32(block + FILE_UNPACKED_LOW);
  if (large) {
    record.packedSize |= static_cast<uint64_t>(LoadLe32(block + FILE_PACKED_HIGH)) << 32;
    record.unpackedSize |= static_cast<uint64_t>(LoadLe32(block + FILE_UNPACKED_HIGH)) << 32;
  }
  record.dosTime = LoadLe32(block + FILE_DOS_TIME);
  record.attributes = LoadLe32(block + FILE_ATTRIBUTES);
  record.version = block[FILE_VERSION];
  record.flags = flags;
  record.encryption = EncryptionKind(flags);
  record.method = block[FILE_METHOD];
  record.crc = LoadLe32(block + FILE_CRC);
  record.infoCode = block[FILE_INFO_CODE];
  record.headerCrc = BlockCheck(block);
  record.filterHeaderFlag = block[FILE_FILTER_HEADER_FLAG];
  record.isEntry = 1;
  record.blockType = BLOCK_FILE;
  record.commentLength = 0;
  if (flags & ENTRY_ARCHIVE_SIGNED) signedArchive = true;
  if ((flags & ENTRY_CONTINUED_FROM_PREVIOUS) && !continuationAllowed)
    return Fail(RESULT_CONTINUATION_NOT_ALLOWED);
  return true;
}

bool ArchiveReader::ReadDirectoryBlock(EntryRecord& record) {
  const uint8_t* block = headerBuffer;
  if (BlockSize(block) < DIRECTORY_NAME) return Fail(RESULT_INVALID_DATA);
  const uint32_t length = NameBytes(block, DIRECTORY_NAME_LENGTH, DIRECTORY_NAME);
  NormaliseEntryName(block + DIRECTORY_NAME, length, (BlockFlags(block) & ENTRY_OEM_NAME) != 0, true,
                     record.name);
  record.attributes = LoadLe32(block + DIRECTORY_ATTRIBUTES);
  record.packedSize = 0;
  record.unpackedSize = 0;
  record.isEntry = 1;
  record.blockType = BLOCK_DIRECTORY;
  return true;
}

// Auxiliary-data block.
constexpr uint32_t AUXILIARY_VALUE = 12;
constexpr uint32_t AUXILIARY_COUNT_B = 16;
constexpr uint32_t AUXILIARY_COUNT_A = 24;
constexpr uint32_t AUXILIARY_BLOCK_MIN_SIZE = AUXILIARY_COUNT_A + 8;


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

// Each block read consumes bytes of the file, so the chain ends at the
// latest where the file does.
bool ArchiveReader::ReadExtensionChain(EntryRecord& record, uint16_t flags) {
  while (flags & BLOCK_EXTENSION_FOLLOWS) {
    const int64_t position = cursor_;
    uint32_t storedLength;
    if (!ReadBlockAtCursor(archiveFile_, encryptedHeaders, storedLength)) return false;
    if (BlockType(headerBuffer) == BLOCK_EXTENSION && !ReadExtensionBlock(record, position)) return false;
    if (!AddToHeaderSize(record, Occupied(storedLength))) return false;
    flags = BlockFlags(headerBuffer);
  }
  return true;
}

// Creation, last access and last write time, UTC, in this order.
constexpr uint32_t EXTENDED_TIMES = EXTENSION_TAG_OFFSET + EXTENSION_TAG_SIZE;
constexpr uint32_t EXTENDED_TIMES_END = EXTENDED_TIMES + 3 * sizeof(FileTime);
static_assert(EXTENDED_TIMES == 11 && EXTENDED_TIMES_END == 35, "three FILETIMEs after the tag");

static bool HasTag(const uint8_t* block, const char* tag) {
  return std::memcmp(block + EXTENSION_TAG_OFFSET, tag, EXTENSION_TAG_SIZE) == 0;
}

// A time that cannot be converted is kept as stored.
static FileTime LocalTimeAt(const uint8_t* bytes) {
  const FileTime utc = LoadField64(bytes);
  FileTime local;
  return UtcFileTimeToLocal(utc, local) ? local : utc;
}

// A later block of the same kind replaces the times of an earlier one; the
// positions keep the first. A block without room for a tag has none.
bool ArchiveReader::ReadExtensionBlock(EntryRecord& record, int64_t position) {
  const uint8_t* block = headerBuffer;
  const uint32_t size = BlockSize(block);
  if (size < EXTENSION_TAG_OFFSET + EXTENSION_TAG_SIZE) return true;
  if (HasTag(block, TAG_EXTENDED_TIMES)) {
    if (size < EXTENDED_TIMES_END) return Fail(RESULT_INVALID_DATA);
    record.creationTime = LocalTimeAt(block + EXTENDED_TIMES);
    record.lastAccessTime = LocalTimeAt(block + EXTENDED_TIMES + sizeof(FileTime));
    record.lastWriteTime = LocalTimeAt(block + EXTENDED_TIMES + 2 * sizeof(FileTime));
    record.hasExtendedTimes = 1;
  } else if (HasTag(block, TAG_DS_BLOCK)) {
    if (record.dsBlockPosition < 0) record.dsBlockPosition = position;
  } else if (HasTag(block, TAG_LA_BLOCK)) {
    if (record.laBlockPosition < 0) record.laBlockPosition = position;
  }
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

constexpr uint32_t DICTIONARY_BASE_KIB = 32;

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

// The ANSI form of one OEM byte or UTF-16 code unit takes at most this many
// bytes (three in UTF-8), so a converted comment is never cut.
constexpr uint32_t ANSI_BYTES_PER_UNIT = 3;

void ReleaseCommentText(char* text) { std::free(text); }

void ReleaseEntryComment(EntryRecord& record) {
  ReleaseCommentText(record.comment);
  record.comment = nullptr;
  record.commentLength = 0;
}

bool ArchiveReader::DecodeCommentText(const uint8_t* block, char*& text, uint32_t& length) {
  text = nullptr;
  length = 0;
  const uint32_t size = BlockSize(block);
  if (size == COMMENT_TEXT_OFFSET) return true;  // an empty comment
  if (BlockType(block) != BLOCK_COMMENT || size < COMMENT_TEXT_OFFSET || size > COMMENT_BLOCK_MAX_SIZE)
    return Fail(RESULT_INVALID_DATA);
  const uint32_t stored = size - COMMENT_TEXT_OFFSET;
  const uint8_t* source = block + COMMENT_TEXT_OFFSET;
  const uint16_t flags = BlockFlags(block);
  const bool converted = (flags & (COMMENT_OEM_TEXT | COMMENT_UTF16_TEXT)) != 0;
  const size_t capacity = (converted ? stored * ANSI_BYTES_PER_UNIT : stored) + 1;
  text = static_cast<char*>(std::calloc(capacity, 1));
  if (text == nullptr) return Fail(RESULT_OUT_OF_MEMORY);
  if (flags & COMMENT_OEM_TEXT) {
    length = static_cast<uint32_t>(OemToAnsi(reinterpret_cast<const char*>(source), stored, text, capacity));
  } else if (flags & COMMENT_UTF16_TEXT) {
    length = static_cast<uint32_t>(Utf16LeToAnsi(source, stored / 2, text, capacity));
  } else {
    std::memcpy(text, source, stored);
    length = stored;
  }
  return true;
}

uint32_t ArchiveReader::ReadCommentBlock(int64_t position, EntryRecord* target) {
  if (position == CURRENT_POSITION) {
    position = TellPosition(archiveFile_);
    if (position < 0) {
      Fail(RESULT_ACCESS_DENIED);
      return 0;
    }
  }
  const uint32_t occupied = ReadCommentBlockIn(archiveFile_, position, target);
  PlaceFileAtCursor(archiveFile_);
  return occupied;
}

uint32_t ArchiveReader::ReadCommentBlockIn(FileHandle file, int64_t position, EntryRecord* target) {
  if (position != CURRENT_POSITION) cursor_ = position;
  const int64_t commentPosition = cursor_;
  uint32_t storedLength = 0;
  char* text = nullptr;
  uint32_t length = 0;
  if (!ReadBlockAtCursor(file, encryptedHeaders, storedLength) || !DecodeCommentText(headerBuffer, text, length))
    return 0;
  if (target != nullptr) {
    ReleaseEntryComment(*target);
    target->comment = text;
    target->commentLength = length;
    target->commentPosition = commentPosition;
  } else {
    ReleaseCommentText(archiveComment);
    archiveComment = text;
    archiveCommentLength = length;
  }
  return Occupied(storedLength);
}

// A block that the file ends inside has been cut: damage. A read that
// fails is the system's failure.
static int32_t ShortReadResult(int64_t got) { return got < 0 ? RESULT_ACCESS_DENIED : RESULT_INVALID_DATA; }

int64_t ArchiveReader::ReadAtCursor(FileHandle file, void* buffer, uint32_t count) {
  const int64_t got = readAhead_.Read(file, cursor_, buffer, count);
  if (got > 0) cursor_ += got;
  return got;
}

int32_t ArchiveReader::ReadExactly(FileHandle file, uint8_t* buffer, uint32_t count) {
  const int64_t got = ReadAtCursor(file, buffer, count);
  return got == static_cast<int64_t>(count) ? 0 : ShortReadResult(got);
}

bool ArchiveReader::ReadBlock(FileHandle file, bool encrypted, uint32_t& storedLength) {
  cursor_ = TellPosition(file);
  if (cursor_ < 0) return Fail(RESULT_ACCESS_DENIED);
  const bool read = ReadBlockAtCursor(file, encrypted, storedLength);
  PlaceFileAtCursor(file);
  return read;
}

bool ArchiveReader::ReadBlockAtCursor(FileHandle file, bool encrypted, uint32_t& storedLength) {
  return encrypted ? ReadEncryptedBlock(file, storedLength) : ReadPlainBlock(file, storedLength);
}

bool ArchiveReader::ReadPlainBlock(FileHandle file, uint32_t& storedLength) {
  const int64_t got = ReadAtCursor(file, headerBuffer, BLOCK_HEADER_SIZE);
  if (got == 0) return false;  // the data has ended
  if (got != BLOCK_HEADER_SIZE) return Fail(ShortReadResult(got));
  const uint32_t size = BlockSize(headerBuffer);
  if (size < BLOCK_HEADER_SIZE) return Fail(RESULT_INVALID_DATA);
  if (const int32_t failure = ReadExactly(file, headerBuffer + BLOCK_HEADER_SIZE, size - BLOCK_HEADER_SIZE))
    return Fail(failure);
  if (!HeaderCheckMatches(headerBuffer, size)) return Fail(RESULT_INVALID_DATA);
  storedLength = size;
  return true;
}

// A wrong directory password shows only as a failed check, so a failed check
// asks again and reads the same block anew, until it passes or the user
// declines. A length too short for any block is damage that no password
// mends, and is reported instead of asked about.
bool ArchiveReader::ReadEncryptedBlock(FileHandle file, uint32_t& storedLength) {
  const int64_t start = cursor_;
  for (int forcePrompt = 0;; forcePrompt = 1) {
    uint8_t prefix[2];
    const int64_t got = ReadAtCursor(file, prefix, sizeof prefix);
    if (got == 0) return false;  // the data has ended
    if (got != sizeof prefix) return Fail(ShortReadResult(got));
    const uint32_t length = LoadField16(prefix);
    if (length < BLOCK_HEADER_SIZE) return Fail(RESULT_INVALID_DATA);
    if (const int32_t failure = ReadExactly(file, headerBuffer, length)) return Fail(failure);
    if (decryption_.DecryptHeaderBlock(headerBuffer, length, forcePrompt, resultCode_) == 0) return false;
    // A size beyond L would check bytes that were never read.
    const uint32_t size = BlockSize(headerBuffer);
    if (size <= length && HeaderCheckMatches(headerBuffer, size)) {
      storedLength = length;
      return true;
    }
    cursor_ = start;
  }
}

}  // namespace vzn
