/*
 * Turns an archive description into volumes of bytes. PlanArchive settles every volume as a list
 * of pieces before a byte is written, then WriteArchive walks the lists in order and sends each
 * piece to a VolumeSink between BeginVolume and EndVolume. Header blocks and auxiliary data come
 * from strings in memory, while packed data is read through one shared chunk buffer. The other
 * entry points differ in the sink they use; WriteVolumeFiles skips the plan and copies finished
 * volumes to disk.
 */
#include "pack/container/archive_writer.h"

#include <algorithm>
#include <variant>

#include "pack/container/archive_plan.h"

namespace vzn {

namespace {

constexpr size_t kChunk = 1 << 16;
// WritePacked steps through a piece by this amount, so each read starts at a multiple of 16 from
// the piece's start.
static_assert(kChunk % 16 == 0, "chunks keep packed reads on whole AES blocks");

bool WriteString(const std::string& bytes, uint64_t offset, uint64_t size, VolumeSink& sink,
                 std::string* error) {
  return sink.Write(reinterpret_cast<const uint8_t*>(bytes.data()) + offset,
                    static_cast<size_t>(size), error);
}

bool WritePacked(const PackedStream& packed, const PlannedPiece& piece, VolumeSink& sink,
                 std::vector<uint8_t>& buffer, std::string* error) {
  // A piece of 150,000 bytes goes out as 65,536, 65,536 and 18,928. An empty piece writes nothing
  // and succeeds.
  for (uint64_t done = 0; done < piece.dataSize;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunk, piece.dataSize - done));
    if (!packed.Read(piece.dataOffset + done, buffer.data(), count, error) ||
        !sink.Write(buffer.data(), count, error)) {
      return false;
    }
    done += count;
  }
  return true;
}

bool WritePiece(const ArchiveDescription& archive, const ArchivePlan& plan,
                const PlannedPiece& piece, VolumeSink& sink, std::vector<uint8_t>& buffer,
                std::string* error) {
  switch (piece.kind) {
    case RangeKind::Block:
      return WriteString(piece.bytes, 0, piece.bytes.size(), sink, error);
    case RangeKind::PackedData:
      return WritePacked(plan.packed[piece.item], piece, sink, buffer, error);
    case RangeKind::AuxiliaryData:
      // The item index must name an auxiliary item, as std::get throws on an entry of another
      // kind.
      return WriteString(std::get<AuxiliaryDescription>(archive.items[piece.item]).data,
                         piece.dataOffset, piece.dataSize, sink, error);
  }
  return false;
}

}  // namespace

bool WriteArchive(const ArchiveDescription& archive, VolumeSink& sink, ArchiveLayout* layout,
                  std::string* error) {
  ArchivePlan plan;
  if (!PlanArchive(archive, &plan, error)) return false;
  // Filled before the sink sees anything, so a caller has the layout even when a later write
  // fails.
  if (layout != nullptr) *layout = LayoutOf(plan);
  std::vector<uint8_t> buffer(kChunk);
  for (size_t v = 0; v < plan.volumes.size(); ++v) {
    if (!sink.BeginVolume(static_cast<uint32_t>(v), error)) return false;
    for (const PlannedPiece& piece : plan.volumes[v])
      if (!WritePiece(archive, plan, piece, sink, buffer, error)) return false;
    if (!sink.EndVolume(error)) return false;
  }
  return true;
}

bool BuildArchive(const ArchiveDescription& archive, std::vector<std::string>* volumes,
                  ArchiveLayout* layout, std::string* error) {
  MemoryVolumeSink sink;
  // On failure the caller's volumes stay as they were; the partial ones go away with the sink.
  if (!WriteArchive(archive, sink, layout, error)) return false;
  *volumes = std::move(sink.volumes);
  return true;
}

bool WriteArchiveFiles(const ArchiveDescription& archive, const std::string& firstPath,
                       ArchiveLayout* layout, std::string* error) {
  FileVolumeSink sink(firstPath);
  return WriteArchive(archive, sink, layout, error);
}

bool WriteVolumeFiles(const std::vector<std::string>& volumes, const std::string& firstPath,
                      std::string* error) {
  FileVolumeSink sink(firstPath);
  for (size_t v = 0; v < volumes.size(); ++v) {
    if (!sink.BeginVolume(static_cast<uint32_t>(v), error) ||
        !WriteString(volumes[v], 0, volumes[v].size(), sink, error) || !sink.EndVolume(error)) {
      return false;
    }
  }
  return true;
}

}  // namespace vzn
