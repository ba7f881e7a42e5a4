/*
 * Builds the bodies of the archive's own blocks and passes each to SealBlock, which gets the type
 * and flags separately. Comment text is converted first, because its encoding decides both the
 * bytes and the flag that tells the encodings apart. Blocks come back unframed; encrypting them is
 * left to the caller.
 */
#include "pack/container/archive_blocks.h"

#include <vector>

#include "pack/container/block_format.h"
#include "pack/container/block_framing.h"
#include "pack/le_bytes.h"
#include "sys/codepage.h"

namespace vzn {

namespace {

constexpr uint32_t kCommentReserved = COMMENT_TEXT_OFFSET - BLOCK_HEADER_SIZE;
constexpr uint32_t kAuxiliaryReserved = 5;
static_assert(BLOCK_HEADER_SIZE + kAuxiliaryReserved + 4 + 2 * 8 == AUXILIARY_BLOCK_SIZE,
              "value and two counts after five unused bytes");

// Text and flags of a comment in its encoding.
bool EncodeComment(const CommentText& comment, std::string* text, uint16_t* flags,
                   std::string* error) {
  switch (comment.encoding) {
    case CommentEncoding::Ansi:
      *text = comment.text;
      *flags = 0;
      return true;
    case CommentEncoding::Oem: {
      // One byte more than the text, for the terminator that the assignment from out.data() relies
      // on.
      std::vector<char> out(comment.text.size() + 1);
      if (!AnsiToOem(comment.text.c_str(), out.data(), out.size())) {
        *error = "the comment has characters that the OEM code page lacks";
        return false;
      }
      *text = out.data();
      *flags = COMMENT_OEM_TEXT;
      return true;
    }
    case CommentEncoding::Utf16: {
      std::vector<uint8_t> out(2 * (comment.text.size() + 1));
      // The capacity is counted in UTF-16 units, not bytes, hence half the buffer's size; the
      // result is in units too and is doubled for the byte count.
      const size_t units = AnsiToUtf16Le(comment.text.c_str(), out.data(), comment.text.size() + 1);
      text->assign(reinterpret_cast<const char*>(out.data()), 2 * units);
      *flags = COMMENT_UTF16_TEXT;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ArchiveHeaderBlock(uint16_t flags, const std::string& tail, std::string* block,
                        std::string* error) {
  // Going through std::string drops the terminator of the magic, so tail follows its last
  // character directly.
  return SealBlock(BLOCK_ARCHIVE_HEADER, flags, std::string(ARCHIVE_MAGIC) + tail, block, error);
}

std::string EndBlock() {
  std::string block, unused;
  SealBlock(BLOCK_END, 0, std::string(), &block, &unused);
  return block;
}

bool CommentBlock(const CommentText& comment, std::string* block, std::string* error) {
  std::string text;
  uint16_t flags = 0;
  if (!EncodeComment(comment, &text, &flags, error)) return false;
  // The limit is on the whole block, so the bytes before the text count too. It is tested after
  // conversion, as UTF-16 takes two bytes per unit and reaches it sooner.
  if (COMMENT_TEXT_OFFSET + text.size() > COMMENT_BLOCK_MAX_SIZE) {
    *error = "a comment block holds at most " +
             std::to_string(COMMENT_BLOCK_MAX_SIZE - COMMENT_TEXT_OFFSET) + " bytes of text";
    return false;
  }
  return SealBlock(BLOCK_COMMENT, flags, std::string(kCommentReserved, '\0') + text, block, error);
}

std::string AuxiliaryBlock(const AuxiliaryDescription& aux) {
  std::string body(kAuxiliaryReserved, '\0'), block, unused;
  AppendLe32(&body, aux.value);
  // countB is written before countA, the reverse of their order in the struct.
  AppendLe64(&body, aux.countB);
  AppendLe64(&body, aux.countA);
  SealBlock(BLOCK_AUXILIARY, 0, body, &block, &unused);
  return block;
}

}  // namespace vzn
