/*
 * Turns a description into volumes of planned pieces. PlanArchive hands the volume planner a
 * provisional archive header, the end block and the comment pieces, then ItemPlacer feeds it the
 * items in their given order. Only when the planner has finished is the number of volumes known,
 * so the archive headers are rebuilt last with their real flags. Each file's packed stream is kept
 * in the plan under its item's index, and LayoutOf derives all offsets from the finished pieces.
 */
#include "pack/container/archive_plan.h"

#include <memory>
#include <utility>

#include "pack/container/archive_blocks.h"
#include "pack/container/block_format.h"
#include "pack/container/entry_blocks.h"
#include "pack/container/item_pieces.h"
#include "pack/container/volume_planner.h"

namespace vzn {

namespace {

bool CheckArchive(const ArchiveDescription& archive, std::string* error) {
  // Without encrypted headers a directory password is ignored, whatever its length.
  if (!archive.encryptedHeaders) return true;
  // The reader keeps asking while its directory password is empty.
  if (archive.directoryPassword.empty() || archive.directoryPassword.size() > MAX_PASSWORD_LENGTH) {
    *error = "encrypted headers need a directory password of 1 to 271 bytes";
    return false;
  }
  return true;
}

uint16_t ArchiveFlags(const ArchiveDescription& archive, size_t volume, size_t volumeCount) {
  // The description's extra bits are the starting value and the rest is OR-ed in, so they can add
  // a flag but never clear one.
  uint16_t flags = archive.extraFlags;
  if (archive.encryptedHeaders) flags |= ARCHIVE_ENCRYPTED_HEADERS;
  if (archive.solid) flags |= ARCHIVE_SOLID;
  if (archive.multiVolume) flags |= ARCHIVE_MULTI_VOLUME;
  // A multi-volume archive that fits in one volume carries both flags in it: volume 0 + 1 equals
  // the count of 1.
  if (archive.multiVolume && volume + 1 == volumeCount) flags |= ARCHIVE_LAST_VOLUME;
  if (archive.archiveComment && volume == 0) flags |= ARCHIVE_HAS_COMMENT;
  return flags;
}

// Lays out the items one by one.
class ItemPlacer {
 public:
  ItemPlacer(const ArchiveDescription& archive, const BlockFraming& framing, VolumePlanner& planner,
             ArchivePlan& plan)
      : archive_(archive), framing_(framing), planner_(planner), plan_(plan) {}

  bool Place(int32_t item, std::string* error) {
    const ArchiveItem& described = archive_.items[item];
    std::vector<PlannedPiece> pieces;
    if (const EntryDescription* entry = std::get_if<EntryDescription>(&described)) {
      // A directory, like an auxiliary block or a chain, is placed as a whole; only file data may
      // be split between volumes.
      const bool placed = entry->directory
                              ? DirectoryPieces(*entry, item, framing_, &pieces, error) &&
                                    planner_.PlaceWhole(std::move(pieces), error)
                              : PlaceFile(*entry, item, error);
      // The name is put in front here, so the helpers' messages need not say which entry they
      // mean.
      if (!placed) *error = "entry " + entry->name + ": " + *error;
      return placed;
    }
    const bool built =
        std::holds_alternative<AuxiliaryDescription>(described)
            ? AuxiliaryPieces(std::get<AuxiliaryDescription>(described), item, framing_, &pieces,
                              error)
            : ChainPieces(std::get<BlockChain>(described), item, framing_, &pieces, error);
    return built && planner_.PlaceWhole(std::move(pieces), error);
  }

 private:
  bool PlaceFile(const EntryDescription& entry, int32_t item, std::string* error) {
    if (entry.dictionaryCode > MAX_DICTIONARY_CODE) {
      *error = "the dictionary code is above 15";
      return false;
    }
    // The reference stays valid because PlanArchive sizes the vector before the first item is
    // placed.
    PackedStream& packed = plan_.packed[item];
    FilePart base;
    // Opened before anything asks for its size or granule.
    if (!packed.Open(entry, error)) return false;
    // A given CRC is used as it is, and the contents are then not read for one.
    if (entry.crc) {
      base.crc = *entry.crc;
    } else if (!ContentCrc(entry.contents, &base.crc, error)) {
      return false;
    }
    base.unpackedSize = entry.unpackedSize.value_or(entry.contents.Size());
    // Decided once from the size of the whole packed data and not per part, so that all parts of a
    // split file use the same layout.
    base.wide = entry.wideSizes || NeedsWideSizes(packed.Size(), base.unpackedSize);
    // In a solid archive of files A, B and C, A gets false and B and C get true. Directories
    // between them do not count, as they never come here.
    base.solid = archive_.solid && sawFile_;
    sawFile_ = true;
    // Builds the pieces in front of one part's data. Each call works on its own copy of base, so
    // the size and split marks of one part do not carry over to the next, while CRC, unpacked size
    // and layout stay the same.
    const auto head = [&](uint64_t partSize, bool continued, bool continues,
                          std::vector<PlannedPiece>* pieces, std::string* headError) {
      FilePart part = base;
      part.packedSize = partSize;
      part.continued = continued;
      part.continues = continues;
      return FilePartPieces(entry, part, item, framing_, pieces, headError);
    };
    return planner_.PlaceSplittable(item, packed.Size(), packed.Granule(), head, error);
  }

  const ArchiveDescription& archive_;
  const BlockFraming& framing_;
  VolumePlanner& planner_;
  ArchivePlan& plan_;
  bool sawFile_ = false;  // the first file of a solid archive opens its solid group
};

bool SetArchiveHeaders(const ArchiveDescription& archive, std::vector<VolumePlan>* volumes,
                       std::string* error) {
  for (size_t v = 0; v < volumes->size(); ++v) {
    // Relies on the planner putting the archive header first in every volume. Only the bytes are
    // replaced, so the piece must keep the size it was planned with.
    PlannedPiece& header = (*volumes)[v].front();
    if (!ArchiveHeaderBlock(ArchiveFlags(archive, v, volumes->size()), archive.headerTail,
                            &header.bytes, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool PlanArchive(const ArchiveDescription& archive, ArchivePlan* plan, std::string* error) {
  if (!CheckArchive(archive, error)) return false;
  const auto framing = archive.encryptedHeaders
                           ? std::make_unique<BlockFraming>(archive.directoryPassword)
                           : std::make_unique<BlockFraming>();
  // The header's flags depend on the volume count; its size does not.
  std::string header, end;
  std::vector<PlannedPiece> firstExtras;
  // Flags 0 stand in until SetArchiveHeaders runs. This header does not go through framing, so it
  // stays plain even when the end block and the comment are framed with a password.
  if (!ArchiveHeaderBlock(0, archive.headerTail, &header, error) ||
      !framing->Frame(EndBlock(), &end, error) ||
      (archive.archiveComment &&
       !CommentPieces(*archive.archiveComment, -1, *framing, &firstExtras, error))) {
    return false;
  }
  // volumeSize counts only for a multi-volume archive; otherwise 0 is passed and everything goes
  // into one volume.
  VolumePlanner planner(archive.multiVolume ? archive.volumeSize : 0,
                        BlockPiece(header, BLOCK_ARCHIVE_HEADER, -1), std::move(firstExtras),
                        BlockPiece(end, BLOCK_END, -1));
  if (!planner.Start(error)) return false;
  // Clearing before resizing gives every item a fresh stream, even when the caller passes a plan
  // that was used before.
  plan->packed.clear();
  plan->packed.resize(archive.items.size());
  ItemPlacer placer(archive, *framing, planner, *plan);
  for (size_t i = 0; i < archive.items.size(); ++i)
    if (!placer.Place(static_cast<int32_t>(i), error)) return false;
  plan->volumes = planner.Finish();
  return SetArchiveHeaders(archive, &plan->volumes, error);
}

ArchiveLayout LayoutOf(const ArchivePlan& plan) {
  ArchiveLayout layout;
  for (size_t v = 0; v < plan.volumes.size(); ++v) {
    // Offsets restart in each volume and pieces lie without gaps: sizes 20, 50 and 16 give offsets
    // 0, 20 and 70.
    uint64_t offset = 0;
    for (const PlannedPiece& piece : plan.volumes[v]) {
      layout.push_back(LayoutRange{static_cast<uint32_t>(v), offset, piece.Size(), piece.kind,
                                   piece.type, piece.item});
      offset += piece.Size();
    }
  }
  return layout;
}

}  // namespace vzn
