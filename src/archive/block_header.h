#pragma once
// The 7-byte header that opens every archive block, the type letters, and the
// flag bits of the archive header, entry and comment blocks.
#include <cstdint>

#include "crypto/byte_order.h"

namespace vzn {

// Header layout: check (2), type (1), flags (2), size (2).
constexpr uint32_t BLOCK_HEADER_SIZE = 7;
constexpr uint32_t BLOCK_CHECK_OFFSET = 0;
constexpr uint32_t BLOCK_TYPE_OFFSET = 2;
constexpr uint32_t BLOCK_FLAGS_OFFSET = 3;
constexpr uint32_t BLOCK_SIZE_OFFSET = 5;
// The check covers everything after the check value itself.
constexpr uint32_t BLOCK_CHECKED_FROM = BLOCK_TYPE_OFFSET;

// Every block fits, since its size field has 16 bits; so does the rounded-up
// run of 8-byte cipher blocks behind an encrypted block's 16-bit length.
constexpr uint32_t HEADER_BUFFER_SIZE = 65536;
static_assert(HEADER_BUFFER_SIZE >= 0xFFFFu, "a block of the largest size fits");
static_assert(HEADER_BUFFER_SIZE >= ((0xFFFFu + 7u) & ~7u), "decryption rounds up to 8 bytes");

// Block types.
constexpr uint8_t BLOCK_ARCHIVE_HEADER = 'R';
constexpr uint8_t BLOCK_FILE = 'D';
constexpr uint8_t BLOCK_DIRECTORY = 'V';
constexpr uint8_t BLOCK_EXTENSION = 'I';
constexpr uint8_t BLOCK_COMMENT = 'C';
constexpr uint8_t BLOCK_AUXILIARY = 'X';
constexpr uint8_t BLOCK_AUTHENTICITY = 'A';
constexpr uint8_t BLOCK_END = 'S';

// Common to every type: an extension block follows.
constexpr uint16_t BLOCK_EXTENSION_FOLLOWS = 0x8000;

// The archive header block: the header, then the magic.
constexpr char ARCHIVE_MAGIC[] = "-vzn-";
constexpr uint32_t ARCHIVE_MAGIC_OFFSET = BLOCK_HEADER_SIZE;
constexpr uint32_t ARCHIVE_MAGIC_SIZE = sizeof ARCHIVE_MAGIC - 1;
constexpr uint32_t ARCHIVE_HEADER_MIN_SIZE = ARCHIVE_MAGIC_OFFSET + ARCHIVE_MAGIC_SIZE;
static_assert(ARCHIVE_MAGIC_SIZE == 5, "the magic is five letters");

// Archive flags (the archive header block's flags word).
constexpr uint16_t ARCHIVE_ENCRYPTED_HEADERS = 0x0002;
constexpr uint16_t ARCHIVE_SOLID = 0x0004;
constexpr uint16_t ARCHIVE_MULTI_VOLUME = 0x0008;
constexpr uint16_t ARCHIVE_LAST_VOLUME = 0x0010;
constexpr uint16_t ARCHIVE_HAS_COMMENT = 0x0020;
constexpr uint16_t ARCHIVE_SIGNED = 0x2000;

// Entry flags (a file block's flags word; a directory block uses only
// ENTRY_HAS_COMMENT, ENTRY_OEM_NAME and BLOCK_EXTENSION_FOLLOWS).
constexpr uint16_t ENTRY_ENCRYPTED_KIND_1 = 0x0002;
constexpr uint16_t ENTRY_SOLID = 0x0004;
constexpr uint16_t ENTRY_CONTINUED_FROM_PREVIOUS = 0x0008;
constexpr uint16_t ENTRY_CONTINUES_IN_NEXT = 0x0010;
constexpr uint16_t ENTRY_HAS_COMMENT = 0x0020;
constexpr uint16_t ENTRY_OEM_NAME = 0x0040;
constexpr uint16_t ENTRY_LARGE_SIZES = 0x0080;
constexpr uint16_t ENTRY_DICTIONARY_MASK = 0x0F00;
constexpr int ENTRY_DICTIONARY_SHIFT = 8;
constexpr uint16_t ENTRY_ENCRYPTED_KIND_2 = 0x1000;
constexpr uint16_t ENTRY_ARCHIVE_SIGNED = 0x2000;

// Comment block: the header, 6 bytes the reader skips, then the text.
constexpr uint32_t COMMENT_TEXT_OFFSET = 13;
constexpr uint32_t COMMENT_BLOCK_MAX_SIZE = 8192;
constexpr uint16_t COMMENT_OEM_TEXT = 0x0040;
constexpr uint16_t COMMENT_UTF16_TEXT = 0x4000;

// Extension block tags, four letters at offset 7.
constexpr uint32_t EXTENSION_TAG_OFFSET = BLOCK_HEADER_SIZE;
constexpr uint32_t EXTENSION_TAG_SIZE = 4;
constexpr char TAG_EXTENDED_TIMES[] = "PHVZ";
constexpr char TAG_DS_BLOCK[] = "DSVZ";
constexpr char TAG_LA_BLOCK[] = "LAVZ";
static_assert(sizeof TAG_EXTENDED_TIMES - 1 == EXTENSION_TAG_SIZE &&
                  sizeof TAG_DS_BLOCK - 1 == EXTENSION_TAG_SIZE &&
                  sizeof TAG_LA_BLOCK - 1 == EXTENSION_TAG_SIZE,
              "tags are four letters");

// Little-endian block fields at any alignment.
inline uint16_t LoadField16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint64_t LoadField64(const uint8_t* bytes) {
  return LoadLe32(bytes) | static_cast<uint64_t>(LoadLe32(bytes + 4)) << 32;
}

inline uint16_t BlockCheck(const uint8_t* block) { return LoadField16(block + BLOCK_CHECK_OFFSET); }
inline uint8_t BlockType(const uint8_t* block) { return block[BLOCK_TYPE_OFFSET]; }
inline uint16_t BlockFlags(const uint8_t* block) { return LoadField16(block + BLOCK_FLAGS_OFFSET); }
inline uint16_t BlockSize(const uint8_t* block) { return LoadField16(block + BLOCK_SIZE_OFFSET); }

// The stored check against the low half of the CRC-32 register over bytes 2
// to size - 1. False for a size that cannot hold a block header.
bool HeaderCheckMatches(const uint8_t* block, uint32_t size);

}  // namespace vzn
