/*
 * Three destinations take volume bytes through one begin, write, end sequence: strings in memory,
 * one file per volume, and a handle the caller opened. Both file-backed sinks share a loop that
 * stops at the first failed write and reports it in the error string. Used in that order, the file
 * sink holds one open handle at a time, from a successful begin to the matching end.
 */
#include "pack/container/volume_sink.h"

#include <algorithm>
#include <utility>

#include "pack/container/volume_names.h"

namespace vzn {

namespace {

bool WriteAll(FileHandle file, const uint8_t* bytes, size_t count, std::string* error) {
  while (count > 0) {
    // Capped at 2^30 so that the count fits 32 bits: 3 GiB goes out as three pieces, and a count
    // of 0 succeeds without a write.
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
    if (WriteBytes(file, bytes, piece) != piece) {
      *error = "cannot write a volume (disk full?)";
      return false;
    }
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace

bool MemoryVolumeSink::BeginVolume(uint32_t, std::string*) {
  volumes.emplace_back();
  return true;
}

bool MemoryVolumeSink::Write(const uint8_t* bytes, size_t count, std::string*) {
  volumes.back().append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

bool MemoryVolumeSink::EndVolume(std::string*) { return true; }

FileVolumeSink::FileVolumeSink(std::string firstPath) : firstPath_(std::move(firstPath)) {}

FileVolumeSink::~FileVolumeSink() {
  if (file_ != INVALID_FILE) CloseFile(file_);
}

bool FileVolumeSink::BeginVolume(uint32_t index, std::string* error) {
  if (!VolumeName(firstPath_, index, &path_)) {
    *error = "the name of volume " + std::to_string(index + 1) + " is too long";
    return false;
  }
  file_ = OpenFile(path_.c_str(), "w");
  if (file_ == INVALID_FILE) {
    *error = "cannot create " + path_;
    return false;
  }
  return true;
}

bool FileVolumeSink::Write(const uint8_t* bytes, size_t count, std::string* error) {
  return WriteAll(file_, bytes, count, error);
}

bool FileVolumeSink::EndVolume(std::string* error) {
  const bool closed = CloseFile(file_);
  // Cleared even when closing failed, so that the destructor does not close the handle again.
  file_ = INVALID_FILE;
  if (!closed) *error = "cannot finish " + path_;
  return closed;
}

bool HandleVolumeSink::BeginVolume(uint32_t index, std::string* error) {
  if (index == 0) return true;
  *error = "an open file takes a single volume";
  return false;
}

bool HandleVolumeSink::Write(const uint8_t* bytes, size_t count, std::string* error) {
  return WriteAll(file_, bytes, count, error);
}

bool HandleVolumeSink::EndVolume(std::string*) { return true; }

}  // namespace vzn
