/*
 * Keeps packed bytes in one temporary file inside a folder of its own and hands out ranges of it
 * as content sources. Appending and reading share one file handle and seek before each transfer,
 * so they may alternate but must not run at the same time. Each source holds a reference to the
 * spill, and the last owner to go deletes the file and the folder.
 */
#include "pack/container/packed_spill.h"

#include <algorithm>
#include <utility>

#include "pack/container/private_temp_folder.h"

namespace vzn {
namespace {

const char kFileName[] = "packed";
// The file layer moves at most 32 bits' worth of bytes per call.
constexpr size_t kLargestPiece = size_t(1) << 30;

}  // namespace

std::shared_ptr<PackedSpill> PackedSpill::Create(std::string* error) {
  std::string folder;
  if (!CreatePrivateTempFolder(&folder, error)) return nullptr;
  const FileHandle file = OpenFile((folder + kFileName).c_str(), "b");
  if (file == INVALID_FILE) {
    // The folder is still empty here, and no PackedSpill exists yet whose destructor would remove
    // it.
    RemoveEmptyDirectory(folder.c_str());
    *error = "cannot create a temporary file in " + folder;
    return nullptr;
  }
  return std::shared_ptr<PackedSpill>(new PackedSpill(folder, file));
}

PackedSpill::PackedSpill(std::string folder, FileHandle file) : folder_(std::move(folder)), file_(file) {}

PackedSpill::~PackedSpill() {
  // The order matters: the file is closed before it is deleted, and the folder can go only once it
  // is empty.
  CloseFile(file_);
  DeletePath((folder_ + kFileName).c_str());
  RemoveEmptyDirectory(folder_.c_str());
}

bool PackedSpill::Append(const std::vector<uint8_t>& bytes, std::string* error) {
  // Seeks to size_, not to the end of the file, which may be longer after Drop: after Drop(100) on
  // 250 bytes, appending 50 overwrites bytes 100 to 149.
  bool written = SeekTo(file_, static_cast<int64_t>(size_), SEEK_FROM_START) >= 0;
  for (size_t done = 0; written && done < bytes.size();) {
    const uint32_t piece = static_cast<uint32_t>(std::min(bytes.size() - done, kLargestPiece));
    written = WriteBytes(file_, bytes.data() + done, piece) == piece;
    done += piece;
  }
  if (!written) {
    *error = "cannot write the temporary file in " + folder_ + " (is the disk full?)";
    return false;
  }
  // Moves only after every piece is written, so a failed append leaves End() where it was.
  size_ += bytes.size();
  return true;
}

ContentSource PackedSpill::Source(uint64_t offset, uint64_t size) {
  std::shared_ptr<PackedSpill> self = shared_from_this();
  return ContentSource(size, [self, offset](uint64_t at, uint8_t* out, size_t count) {
    return self->Read(offset + at, out, count);
  });
}

bool PackedSpill::Read(uint64_t offset, uint8_t* out, size_t count) {
  if (SeekTo(file_, static_cast<int64_t>(offset), SEEK_FROM_START) < 0) return false;
  while (count > 0) {
    const uint32_t piece = static_cast<uint32_t>(std::min(count, kLargestPiece));
    const int64_t got = ReadBytes(file_, out, piece);
    // A short read goes round again; 0 means that the file ended before count bytes were read,
    // which is a failure.
    if (got <= 0) return false;
    out += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace vzn
