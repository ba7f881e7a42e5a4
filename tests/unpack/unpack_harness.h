#pragma once
// The unpack step over temporary files, through the archive object's own
// ends, with a fake archive object that switches to further volume parts and
// records every progress report.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/output_sink.h"
#include "archive/packed_source.h"
#include "archive/unpack_host.h"
#include "crypto/aes_encrypt.h"
#include "crypto/crc32.h"
#include "crypto/entry_key.h"
#include "fs/file.h"
#include "fs/temp_folder.h"
#include "unpack/bit_reader.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace vzn::testing {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t FLAG_CONTINUES = 0x10;

// The part of an entry that opens a further volume.
struct VolumePart {
  std::string path;
  int64_t dataOffset;  // where the part's packed data begins in its file
  uint64_t packedSize;
  uint32_t crc;
  bool continues;
};

class FakeUnpackHost : public UnpackHost {
 public:
  ~FakeUnpackHost() {
    if (archiveFile != INVALID_FILE) CloseFile(archiveFile);
    if (outputFile != INVALID_FILE) CloseFile(outputFile);
  }

  bool SwitchToNextVolume(UnpackStream& stream) override {
    ++switches;
    if (archiveFile != INVALID_FILE) CloseFile(archiveFile);
    archiveFile = INVALID_FILE;
    if (nextParts.empty()) {
      resultCode = 9952;
      return false;
    }
    const VolumePart part = nextParts.front();
    nextParts.erase(nextParts.begin());
    archiveFile = OpenFile(part.path.c_str(), "r");
    if (archiveFile == INVALID_FILE ||
        SeekTo(archiveFile, part.dataOffset, SEEK_FROM_START) != part.dataOffset) {
      resultCode = 5;
      return false;
    }
    stream.packedLeft = int64_t(part.packedSize);
    stream.expectedCrc = part.crc;
    continuation = part.continues ? 1 : 0;
    return true;
  }

  bool ReportProgressToCaller(int32_t percent, int32_t chunkBytes) override {
    percents.push_back(percent);
    chunks.push_back(chunkBytes);
    return int(percents.size()) != stopAtReport;
  }

  std::vector<VolumePart> nextParts;
  int switches = 0;
  int stopAtReport = 0;  // counted from 1; 0 never stops
  std::vector<int32_t> percents;
  std::vector<int32_t> chunks;
};

// The register after the first count bytes (the update takes no null data).
inline uint32_t CrcOf(const Bytes& bytes, size_t count) {
  return count == 0 ? 0xFFFFFFFF : Crc32Update(0xFFFFFFFF, bytes.data(), uint32_t(count));
}

// Pads with zeros to whole blocks, as the writing side does, and encrypts.
inline Bytes EncryptEntry(Bytes plain, uint32_t kind, const std::string& password) {
  plain.resize((plain.size() + 15) / 16 * 16);
  AesEncryptContext context = {};
  DeriveEntryEncryptKey(password.data(), uint32_t(password.size()), kind, context);
  EncryptPacked(plain.data(), uint32_t(plain.size()), context);
  return plain;
}

inline UnpackEntry StoredEntry(uint64_t packedSize, uint64_t unpackedSize, uint32_t crc) {
  return UnpackEntry{11, 0, 0, 0, 0, crc, packedSize, unpackedSize};
}

class UnpackHarness {
  TempFolder folder_;  // declared first: removed after the files in it are closed
  bool started_ = false;

 public:
  UnpackHarness() { started_ = unpacker.StartRun(); }

  bool Ready() const { return folder_.Ready() && started_; }
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = Path(name);
    const FileHandle file = OpenFile(path.c_str(), "w");
    WriteBytes(file, bytes.data(), uint32_t(bytes.size()));
    CloseFile(file);
    return path;
  }

  Bytes ReadFile(const std::string& name) const {
    const FileHandle file = OpenFile(Path(name).c_str(), "r");
    if (file == INVALID_FILE) return {};
    Bytes bytes(size_t(GetFileLength(file)));
    ReadBytes(file, bytes.data(), uint32_t(bytes.size()));
    CloseFile(file);
    return bytes;
  }

  // The archive file holds `header` bytes of other blocks before the packed data.
  void OpenArchive(const Bytes& packed, size_t header = 0) {
    Bytes file(header, 0xA5);
    file.insert(file.end(), packed.begin(), packed.end());
    host.archiveFile = OpenFile(WriteFile("volume1", file).c_str(), "r");
    SeekTo(host.archiveFile, int64_t(header), SEEK_FROM_START);
  }

  // A further volume, `header` bytes of other blocks before the part's data.
  void AddPart(const Bytes& packed, size_t header, uint32_t crc, bool continues) {
    Bytes file(header, 0x5A);
    file.insert(file.end(), packed.begin(), packed.end());
    const std::string name = "volume" + std::to_string(host.nextParts.size() + 2);
    host.nextParts.push_back(
        {WriteFile(name, file), int64_t(header), packed.size(), crc, continues});
  }

  void OpenOutput() { host.outputFile = OpenFile(Path("output").c_str(), "wb"); }

  Bytes Output() {
    if (host.outputFile != INVALID_FILE) CloseFile(host.outputFile);
    host.outputFile = INVALID_FILE;
    return ReadFile("output");
  }

  void UseKey(uint32_t kind, const std::string& password) {
    DeriveEntryKey(password.data(), uint32_t(password.size()), kind, source.DecryptContext());
  }

  // Starts the run's bit reader on the archive's packed data, as a
  // compressed method does.
  BitReader& StartBits() {
    unpacker.Bits().Start(source, unpacker.Stream());
    return unpacker.Bits();
  }

  // As the archive object does: the entry's kind and continuation go to the
  // host before decoding.
  int32_t Decode(const UnpackEntry& entry) {
    host.encryption = entry.encryption;
    host.continuation = (entry.flags & FLAG_CONTINUES) ? 1 : 0;
    unpacker.DecodeEntry(entry, source, sink);
    return host.resultCode;
  }

  FakeUnpackHost host;
  Unpacker unpacker{host.resultCode};
  ArchivePackedSource source{host};
  ArchiveOutputSink sink{host};
};

}  // namespace vzn::testing
