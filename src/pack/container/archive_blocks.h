#pragma once
// The blocks that belong to the archive rather than to an entry: the archive
// header, comments, the auxiliary-data block and the end block.
#include <cstdint>
#include <string>

#include "pack/container/archive_description.h"

namespace vzn {

// 'R': the magic, then tail.
bool ArchiveHeaderBlock(uint16_t flags, const std::string& tail, std::string* block,
                        std::string* error);
// 'S': seven bytes, flags 0.
std::string EndBlock();
// 'C': the text in its encoding; false when a character has no form in it or
// the block would pass 8,192 bytes.
bool CommentBlock(const CommentText& comment, std::string* block, std::string* error);
// 'X': value and the two counts.
std::string AuxiliaryBlock(const AuxiliaryDescription& aux);

}  // namespace vzn
