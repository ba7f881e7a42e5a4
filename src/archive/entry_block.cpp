// File ('D') and directory ('V') entry blocks. All sizes and lengths here
// come from the file and are checked before use.
#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "archive/entry_name.h"
#include "sys/result_code.h"

namespace vzn {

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
// Offset 33 holds the name length when sizes are 32-bit but the high half of the packed size when
// they are 64-bit, so the large-sizes flag must be tested before anything from here on is read.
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
  // The caller must have checked that the block reaches nameOffset, or this unsigned subtraction
  // wraps to a huge count. A 45-byte block with its name at 35 holds 10 name bytes, so a stored
  // length of 300 is cut to 10.
  const uint32_t held = BlockSize(block) - nameOffset;
  const uint32_t stored = LoadField16(block + lengthOffset);
  const uint32_t length = stored < held ? stored : held;
  // A directory name that keeps 270 bytes still gains a backslash and a terminator, which exactly
  // fill the 272-byte name buffer.
  return length < ENTRY_NAME_MAX_STORED ? length : ENTRY_NAME_MAX_STORED;
}

static uint32_t EncryptionKind(uint16_t flags) {
  // Kind 1 wins when both bits are set.
  if (flags & ENTRY_ENCRYPTED_KIND_1) return 1;
  return (flags & ENTRY_ENCRYPTED_KIND_2) ? 2 : 0;
}

// A block too short for its fixed fields is damaged.
bool ArchiveReader::ReadFileBlock(EntryRecord& record) {
  // headerBuffer holds the block last read, and reading a comment block overwrites it, so whatever
  // is needed later must be copied into the record now.
  const uint8_t* block = headerBuffer;
  const uint16_t flags = BlockFlags(block);
  const bool large = (flags & ENTRY_LARGE_SIZES) != 0;
  const uint32_t lengthOffset = large ? LARGE_FILE_NAME_LENGTH : FILE_NAME_LENGTH;
  const uint32_t nameOffset = large ? LARGE_FILE_NAME : FILE_NAME;
  // A size equal to nameOffset passes and gives an empty name.
  if (BlockSize(block) < nameOffset) return Fail(RESULT_INVALID_DATA);
  record.nameLength = NameBytes(block, lengthOffset, nameOffset);
  NormaliseEntryName(block + nameOffset, record.nameLength, (flags & ENTRY_OEM_NAME) != 0, false, record.name);
  record.packedSize = LoadLe32(block + FILE_PACKED_LOW);
  record.unpackedSize = LoadLe32(block + FILE_UNPACKED_LOW);
  if (large) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 4294967301.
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
  // Tested last, so the record is already filled in and signedArchive may be set when this fails.
  if ((flags & ENTRY_CONTINUED_FROM_PREVIOUS) && !continuationAllowed)
    return Fail(RESULT_CONTINUATION_NOT_ALLOWED);
  return true;
}

// Fields not set here, such as nameLength, flags and dosTime, stay as the caller passed them, so a
// record reused from a file entry must be cleared first.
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

}  // namespace vzn
