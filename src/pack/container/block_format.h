#pragma once
// What the writer needs beyond the block layout that the reader defines
// (archive/block_header.h): limits, versions and field offsets of the blocks
// it lays down.
#include <cstdint>

#include "archive/block_header.h"

namespace vzn {

constexpr uint32_t MAX_BLOCK_SIZE = 0xFFFF;  // the size field has 16 bits

constexpr uint8_t MAX_DICTIONARY_CODE = 0xF;

// Version bytes that the reader's decoders accept.
constexpr uint8_t VERSION_STORED = 20;
constexpr uint8_t VERSION_COMPRESSED = 11;

constexpr uint32_t FILE_BLOCK_NARROW_NAME_OFFSET = 35;
constexpr uint32_t FILE_BLOCK_WIDE_NAME_OFFSET = 43;
constexpr uint32_t DIRECTORY_BLOCK_NAME_OFFSET = 13;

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
