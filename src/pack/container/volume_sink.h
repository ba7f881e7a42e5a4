#pragma once
// Where the writer puts the volumes it produces, one after the other: in
// memory, into files named as a volume set, or into a file already open.
#include <cstdint>
#include <string>
#include <vector>

#include "fs/file.h"

namespace vzn {

class VolumeSink {
 public:
  virtual ~VolumeSink() = default;
  // index counts from 0; a volume is begun, written and ended before the next.
  virtual bool BeginVolume(uint32_t index, std::string* error) = 0;
  virtual bool Write(const uint8_t* bytes, size_t count, std::string* error) = 0;
  virtual bool EndVolume(std::string* error) = 0;
};

class MemoryVolumeSink : public VolumeSink {
 public:
  bool BeginVolume(uint32_t index, std::string* error) override;
  bool Write(const uint8_t* bytes, size_t count, std::string* error) override;
  bool EndVolume(std::string* error) override;

  std::vector<std::string> volumes;
};

// Volume k goes to VolumeName(firstPath, k); existing files are replaced. On
// a failure the volumes written so far stay on disk.
class FileVolumeSink : public VolumeSink {
 public:
  explicit FileVolumeSink(std::string firstPath);
  ~FileVolumeSink() override;
  FileVolumeSink(const FileVolumeSink&) = delete;
  FileVolumeSink& operator=(const FileVolumeSink&) = delete;

  bool BeginVolume(uint32_t index, std::string* error) override;
  bool Write(const uint8_t* bytes, size_t count, std::string* error) override;
  bool EndVolume(std::string* error) override;

 private:
  std::string firstPath_;
  std::string path_;
  FileHandle file_ = INVALID_FILE;
};

// A single-volume archive at the current position of an open file (behind an
// installer's stub, for instance); the handle stays the caller's.
class HandleVolumeSink : public VolumeSink {
 public:
  explicit HandleVolumeSink(FileHandle file) : file_(file) {}

  bool BeginVolume(uint32_t index, std::string* error) override;
  bool Write(const uint8_t* bytes, size_t count, std::string* error) override;
  bool EndVolume(std::string* error) override;

 private:
  FileHandle file_;
};

}  // namespace vzn
