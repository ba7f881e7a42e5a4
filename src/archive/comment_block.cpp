// Comment blocks of the archive and of entries. All sizes here come from the
// file and are checked before use.
#include <cstdlib>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_header.h"
#include "sys/codepage.h"
#include "sys/result_code.h"

namespace vzn {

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
  return ReadCommentBlockIn(archiveFile_, position, target);
}

uint32_t ArchiveReader::ReadCommentBlockIn(FileHandle file, int64_t position, EntryRecord* target) {
  if (position != CURRENT_POSITION && SeekTo(file, position, SEEK_FROM_START) < 0) {
    Fail(RESULT_ACCESS_DENIED);
    return 0;
  }
  const int64_t commentPosition = TellPosition(file);
  uint32_t storedLength = 0;
  char* text = nullptr;
  uint32_t length = 0;
  if (!ReadBlock(file, encryptedHeaders, storedLength) || !DecodeCommentText(headerBuffer, text, length))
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

}  // namespace vzn
