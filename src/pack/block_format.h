#pragma once
// The block types, flag bits and fixed sizes that the writer lays down. The
// writer keeps its own copy of them so that round trips through the reader
// compare two independent readings of the format.
#include <cstdint>

namespace vzn {

constexpr uint8_t BLOCK_ARCHIVE_HEADER = 'R';
constexpr uint8_t BLOCK_FILE_ENTRY = 'D';
constexpr uint8_t BLOCK_DIRECTORY_ENTRY = 'V';
constexpr uint8_t BLOCK_EXTENSION = 'I';
constexpr uint8_t BLOCK_COMMENT = 'C';
constexpr uint8_t BLOCK_AUXILIARY = 'X';
constexpr uint8_t BLOCK_END = 'S';

constexpr uint32_t BLOCK_HEADER_SIZE = 7;    // check, type, flags, size
constexpr uint32_t MAX_BLOCK_SIZE = 0xFFFF;  // the size field has 16 bits
constexpr uint16_t FLAG_EXTENSION_FOLLOWS = 0x8000;

constexpr char ARCHIVE_MAGIC[] = "-vzn-";
constexpr uint32_t ARCHIVE_MAGIC_SIZE = 5;
static_assert(sizeof ARCHIVE_MAGIC == ARCHIVE_MAGIC_SIZE + 1, "magic without its terminator");

// Flags word of the archive header block.
constexpr uint16_t ARCHIVE_ENCRYPTED_HEADERS = 0x0002;
constexpr uint16_t ARCHIVE_SOLID = 0x0004;
constexpr uint16_t ARCHIVE_MULTI_VOLUME = 0x0008;
constexpr uint16_t ARCHIVE_LAST_VOLUME = 0x0010;
constexpr uint16_t ARCHIVE_HAS_COMMENT = 0x0020;

// Flags word of a file entry block; a directory entry uses the comment, OEM
// and extension bits only.
constexpr uint16_t ENTRY_ENCRYPTED_128 = 0x0002;
constexpr uint16_t ENTRY_SOLID = 0x0004;
constexpr uint16_t ENTRY_CONTINUED = 0x0008;  // opens a later part of a split file
constexpr uint16_t ENTRY_CONTINUES = 0x0010;  // the packed data goes on in the next volume
constexpr uint16_t ENTRY_HAS_COMMENT = 0x0020;
constexpr uint16_t ENTRY_OEM_NAME = 0x0040;
constexpr uint16_t ENTRY_WIDE_SIZES = 0x0080;
constexpr uint16_t ENTRY_ENCRYPTED_256 = 0x1000;
constexpr int ENTRY_DICTIONARY_SHIFT = 8;
constexpr uint8_t MAX_DICTIONARY_CODE = 0xF;

// Version bytes that the reader's decoders accept.
constexpr uint8_t VERSION_STORED = 20;
constexpr uint8_t VERSION_COMPRESSED = 11;

constexpr uint32_t FILE_BLOCK_NARROW_NAME_OFFSET = 35;
constexpr uint32_t FILE_BLOCK_WIDE_NAME_OFFSET = 43;
constexpr uint32_t DIRECTORY_BLOCK_NAME_OFFSET = 13;

// Comment blocks: six bytes after the block header, then the text.
constexpr uint16_t COMMENT_OEM = 0x0040;
constexpr uint16_t COMMENT_UTF16 = 0x4000;
constexpr uint32_t COMMENT_TEXT_OFFSET = 13;
constexpr uint32_t MAX_COMMENT_BLOCK_SIZE = 8192;

constexpr uint32_t AUXILIARY_BLOCK_SIZE = 32;
constexpr uint32_t EXTENDED_TIMES_BLOCK_SIZE = 35;  // tag and three FILETIMEs

// Encrypted entry data is whole AES blocks; encrypted header blocks are whole
// Blowfish blocks behind a 16-bit length.
constexpr uint32_t ENTRY_CIPHER_BLOCK_SIZE = 16;
constexpr uint32_t HEADER_CIPHER_BLOCK_SIZE = 8;
constexpr uint32_t ENCRYPTED_LENGTH_SIZE = 2;

// Passwords must fit the reader's 272-byte buffers with their terminator.
constexpr uint32_t MAX_PASSWORD_LENGTH = 271;

}  // namespace vzn
