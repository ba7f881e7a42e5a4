#pragma once
// The blocks of one item of the description, framed and ready to be planned:
// an entry block with its extension chain and comment, an 'X' block with its
// data, or a chain of blocks of any type.
#include <cstdint>
#include <string>
#include <vector>

#include "pack/container/archive_description.h"
#include "pack/container/block_framing.h"
#include "pack/container/volume_plan.h"

namespace vzn {

// What one part of a file entry says beyond the entry's own fields.
struct FilePart {
  uint32_t crc = 0;           // of the whole file, in every part
  uint64_t packedSize = 0;    // of this part
  uint64_t unpackedSize = 0;  // of the whole file
  bool wide = false;          // the layout of every part
  bool solid = false;
  bool continued = false;  // a later part: no extension blocks, no comment
  bool continues = false;
};

bool FilePartPieces(const EntryDescription& entry, const FilePart& part, int32_t item,
                    const BlockFraming& framing, std::vector<PlannedPiece>* pieces,
                    std::string* error);
bool DirectoryPieces(const EntryDescription& entry, int32_t item, const BlockFraming& framing,
                     std::vector<PlannedPiece>* pieces, std::string* error);
bool AuxiliaryPieces(const AuxiliaryDescription& aux, int32_t item, const BlockFraming& framing,
                     std::vector<PlannedPiece>* pieces, std::string* error);
bool ChainPieces(const BlockChain& chain, int32_t item, const BlockFraming& framing,
                 std::vector<PlannedPiece>* pieces, std::string* error);

// A comment block, framed; item -1 for the archive's comment.
bool CommentPieces(const CommentText& comment, int32_t item, const BlockFraming& framing,
                   std::vector<PlannedPiece>* pieces, std::string* error);

}  // namespace vzn
