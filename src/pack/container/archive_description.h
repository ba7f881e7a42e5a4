#pragma once
// An archive as the writer is told to lay it down. Besides everything a
// well-formed archive uses, it reaches the odd corners that the reader's
// tests need: undefined flag bits, unknown block types, given CRCs and sizes,
// ready-made packed bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fs/file.h"
#include "pack/container/content_source.h"
#include "sys/file_time.h"

namespace vzn {

enum class CommentEncoding { Ansi, Oem, Utf16 };

// The text is in the ANSI code page; Oem and Utf16 convert it when written.
struct CommentText {
  std::string text;
  CommentEncoding encoding = CommentEncoding::Ansi;
};

// A block of any type, given by its body (what follows the 7-byte header).
// BLOCK_EXTENSION_FOLLOWS is added when another block of its chain follows.
struct RawBlock {
  uint8_t type = 0;
  uint16_t flags = 0;
  std::string body;
};

// The three times of a "PHVZ" extension block, UTC.
struct ExtendedTimes {
  FileTime creation = 0;
  FileTime lastAccess = 0;
  FileTime lastWrite = 0;
};

struct EntryDescription {
  bool directory = false;
  std::string name;      // stored as given ('\' or '/' separated)
  bool oemName = false;  // converted to the OEM code page and flagged so
  uint32_t attributes = ATTRIBUTE_ARCHIVE;
  uint32_t dosTime = 0;  // DOS date in the high half, local time

  // Files only. contents are the plain bytes; method 0 stores them. Other
  // methods need their output in packed (none has an encoder here yet); any
  // method may take packed to write ready-made (or damaged) data. Encryption
  // applies on top of the method's output.
  ContentSource contents;
  uint8_t method = 0;
  std::optional<ContentSource> packed;
  std::optional<uint32_t> crc;           // instead of the CRC of contents
  std::optional<uint64_t> unpackedSize;  // instead of the size of contents
  uint32_t encryption = 0;               // 0 none, 1 AES-128, 2 AES-256
  std::string password;
  bool wideSizes = false;          // 64-bit layout even for small sizes
  std::optional<uint8_t> version;  // 20 for the stored method, else 11
  uint8_t infoCode = 20;
  uint8_t dictionaryCode = 0;  // 0 to 15
  uint8_t filterHeaderFlag = 0;

  std::optional<ExtendedTimes> extendedTimes;  // the first extension block
  std::vector<RawBlock> extensions;            // after it, in this order
  std::optional<CommentText> comment;
  uint16_t extraFlags = 0;  // OR-ed into the entry block's flags word as given
};

// An 'X' block and the bytes written after it. The reader skips
// (countA * 256 + countB) * 2 bytes; data is written as given, so that a test
// can make the two disagree.
struct AuxiliaryDescription {
  uint32_t value = 0;
  uint64_t countA = 0;
  uint64_t countB = 0;
  std::string data;
};

// A block of any type with the extension blocks that follow it.
struct BlockChain {
  RawBlock head;
  std::vector<RawBlock> extensions;
};

using ArchiveItem = std::variant<EntryDescription, AuxiliaryDescription, BlockChain>;

struct ArchiveDescription {
  bool solid = false;  // also flags every file entry after the first as solid
  bool encryptedHeaders = false;
  std::string directoryPassword;
  bool multiVolume = false;
  uint64_t volumeSize = 0;                    // the largest volume file; 0 puts everything in one
  std::optional<CommentText> archiveComment;  // written in the first volume
  // What follows the magic in the archive header block.
  std::string headerTail = std::string("\x0B", 1) + std::string(12, '\0');
  uint16_t extraFlags = 0;  // OR-ed into every archive header, e.g. 0x0040, 0x0080
  std::vector<ArchiveItem> items;
};

// Shorthands for the common entries.
EntryDescription FileEntry(std::string name, ContentSource contents);
EntryDescription DirectoryEntry(std::string name);
// An 'X' block followed by as many zero bytes as its counts say.
AuxiliaryDescription AuxiliaryWithZeroData(uint32_t value, uint64_t countA, uint64_t countB);

}  // namespace vzn
