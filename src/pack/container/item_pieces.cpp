/*
 * Turns one item of the description into framed blocks, appended to the caller's list in the order
 * they are to stand in the archive. The block bodies come from the block builders, AddFramed
 * passes each finished block through the caller's BlockFraming, and the result is stored as a
 * planned piece. The flags of an entry block and the blocks appended after it are decided in
 * separate functions, so their conditions have to agree. A failure can leave earlier pieces in the
 * list, so the list is usable only after true.
 */
#include "pack/container/item_pieces.h"

#include <utility>

#include "crypto/aes.h"
#include "pack/container/archive_blocks.h"
#include "pack/container/block_format.h"
#include "pack/container/entry_blocks.h"
#include "sys/codepage.h"

namespace vzn {

namespace {

// The type travels beside the framed bytes, so that later steps can read it without parsing them.
// When framing fails, nothing is added.
bool AddFramed(const std::string& block, uint8_t type, int32_t item, const BlockFraming& framing,
               std::vector<PlannedPiece>* pieces, std::string* error) {
  std::string framed;
  if (!framing.Frame(block, &framed, error)) return false;
  pieces->push_back(BlockPiece(std::move(framed), type, item));
  return true;
}

// Each block but the last says that another follows.
bool AddChain(const std::vector<RawBlock>& chain, int32_t item, const BlockFraming& framing,
              std::vector<PlannedPiece>* pieces, std::string* error) {
  for (size_t i = 0; i < chain.size(); ++i) {
    const RawBlock& raw = chain[i];
    // In a chain of three, the first two blocks get the flag and the third does not; a single
    // block gets none, and an empty chain adds nothing and succeeds.
    const uint16_t follows = i + 1 < chain.size() ? BLOCK_EXTENSION_FOLLOWS : 0;
    std::string block;
    // The flag is merged in before sealing, and sealing comes before framing, so the sealed block
    // already carries its final flags.
    if (!SealBlock(raw.type, raw.flags | follows, raw.body, &block, error) ||
        !AddFramed(block, raw.type, item, framing, pieces, error)) {
      return false;
    }
  }
  return true;
}

// Extended times come first, then the entry's own extensions in their given order. The result is
// non-empty in exactly the cases where CommonEntryFlags announces a following extension; change
// both together.
std::vector<RawBlock> EntryExtensions(const EntryDescription& entry) {
  std::vector<RawBlock> chain;
  if (entry.extendedTimes) chain.push_back(ExtendedTimesBlock(*entry.extendedTimes));
  chain.insert(chain.end(), entry.extensions.begin(), entry.extensions.end());
  return chain;
}

// The flag bits that a file and a directory entry share.
uint16_t CommonEntryFlags(const EntryDescription& entry, bool withTrailer) {
  uint16_t flags = entry.extraFlags;
  if (entry.oemName) flags |= ENTRY_OEM_NAME;
  // The comment and extension bits are set only on a block that AddTrailer follows; otherwise the
  // block would announce blocks that are not there.
  if (withTrailer && entry.comment) flags |= ENTRY_HAS_COMMENT;
  if (withTrailer && (entry.extendedTimes || !entry.extensions.empty()))
    flags |= BLOCK_EXTENSION_FOLLOWS;
  return flags;
}

uint16_t FileFlags(const EntryDescription& entry, const FilePart& part) {
  // The trailer condition here mirrors the return of FilePartPieces: a continued part has neither
  // the flags nor the blocks.
  uint16_t flags = CommonEntryFlags(entry, !part.continued);
  if (entry.encryption == AES_KIND_128) flags |= ENTRY_ENCRYPTED_KIND_1;
  if (entry.encryption == AES_KIND_256) flags |= ENTRY_ENCRYPTED_KIND_2;
  if (part.solid) flags |= ENTRY_SOLID;
  if (part.continued) flags |= ENTRY_CONTINUED_FROM_PREVIOUS;
  if (part.continues) flags |= ENTRY_CONTINUES_IN_NEXT;
  if (part.wide) flags |= ENTRY_LARGE_SIZES;
  return flags | static_cast<uint16_t>(entry.dictionaryCode << ENTRY_DICTIONARY_SHIFT);
}

bool StoredName(const EntryDescription& entry, std::string* name, std::string* error) {
  if (!entry.oemName) {
    *name = entry.name;
    return true;
  }
  // Room for as many bytes as the ANSI name has, plus the terminator.
  std::vector<char> out(entry.name.size() + 1);
  if (!AnsiToOem(entry.name.c_str(), out.data(), out.size())) {
    *error = "the name " + entry.name + " has characters that the OEM code page lacks";
    return false;
  }
  *name = out.data();
  return true;
}

// Extension chain and comment after an entry block.
bool AddTrailer(const EntryDescription& entry, int32_t item, const BlockFraming& framing,
                std::vector<PlannedPiece>* pieces, std::string* error) {
  // The chain directly follows its entry block, whose flag refers to the block that comes next;
  // the comment comes after the whole chain.
  return AddChain(EntryExtensions(entry), item, framing, pieces, error) &&
         (!entry.comment || CommentPieces(*entry.comment, item, framing, pieces, error));
}

}  // namespace

// Called once for each part of a file. A file of 1000 packed bytes split into 600 and 400 gets two
// entry blocks with those packed sizes, but with the same CRC and unpacked size.
bool FilePartPieces(const EntryDescription& entry, const FilePart& part, int32_t item,
                    const BlockFraming& framing, std::vector<PlannedPiece>* pieces,
                    std::string* error) {
  FileBlockFields fields;
  fields.flags = FileFlags(entry, part);
  fields.filterHeaderFlag = entry.filterHeaderFlag;
  fields.infoCode = entry.infoCode;
  // A version given by the entry wins; otherwise it follows from the method, where 0 means stored.
  fields.version = entry.version.value_or(entry.method == 0 ? VERSION_STORED : VERSION_COMPRESSED);
  fields.method = entry.method;
  fields.crc = part.crc;
  fields.attributes = entry.attributes;
  fields.dosTime = entry.dosTime;
  fields.packedSize = part.packedSize;
  fields.unpackedSize = part.unpackedSize;
  std::string block;
  if (!StoredName(entry, &fields.name, error) || !FileEntryBlock(fields, &block, error) ||
      !AddFramed(block, BLOCK_FILE, item, framing, pieces, error)) {
    return false;
  }
  // For a first part, the chain and comment are added here, ahead of any data the caller appends
  // after these pieces.
  return part.continued || AddTrailer(entry, item, framing, pieces, error);
}

bool DirectoryPieces(const EntryDescription& entry, int32_t item, const BlockFraming& framing,
                     std::vector<PlannedPiece>* pieces, std::string* error) {
  std::string name, block;
  // A directory has no parts, so its trailer is always wanted, and the flags are computed
  // accordingly.
  return StoredName(entry, &name, error) &&
         DirectoryEntryBlock(CommonEntryFlags(entry, true), entry.attributes, name, &block,
                             error) &&
         AddFramed(block, BLOCK_DIRECTORY, item, framing, pieces, error) &&
         AddTrailer(entry, item, framing, pieces, error);
}

bool AuxiliaryPieces(const AuxiliaryDescription& aux, int32_t item, const BlockFraming& framing,
                     std::vector<PlannedPiece>* pieces, std::string* error) {
  if (!AddFramed(AuxiliaryBlock(aux), BLOCK_AUXILIARY, item, framing, pieces, error)) return false;
  // Only the block is framed. The data is planned as a range over the whole of aux.data, starting
  // at 0, and its bytes are not copied here.
  pieces->push_back(DataPiece(RangeKind::AuxiliaryData, BLOCK_AUXILIARY, item, 0, aux.data.size()));
  return true;
}

bool ChainPieces(const BlockChain& chain, int32_t item, const BlockFraming& framing,
                 std::vector<PlannedPiece>* pieces, std::string* error) {
  // The head joins the same list as its extensions, so AddChain marks it as followed exactly when
  // there is an extension.
  std::vector<RawBlock> blocks{chain.head};
  blocks.insert(blocks.end(), chain.extensions.begin(), chain.extensions.end());
  return AddChain(blocks, item, framing, pieces, error);
}

bool CommentPieces(const CommentText& comment, int32_t item, const BlockFraming& framing,
                   std::vector<PlannedPiece>* pieces, std::string* error) {
  std::string block;
  return CommentBlock(comment, &block, error) &&
         AddFramed(block, BLOCK_COMMENT, item, framing, pieces, error);
}

}  // namespace vzn
