#pragma once
// Compression of an archive's files before it is written: a method for each
// file, its packed data, and the self-check that decodes every encoded entry
// with the reader's unpack step before the writer may use it.
//
// Files are encoded on several threads at once (each independent file by
// an encoder of its own, and the pieces of a solid run or of a large file
// each by a thread) and taken in archive order; what is written never
// depends on the number of threads.
//
// Memory stays bounded whatever a file's size: a file larger than a piece
// is read, LZ-encoded and put aside in pieces, and checked from where it is
// put aside. Method 5 encodes in memory: a file of ENCODED_SIZE_LIMIT bytes
// or more gets LZ instead (a WAV file too), or is stored when method 5 is
// named. So is an empty file, and one that its method does not make smaller
// -- unless it continues the LZ window of a solid run, which the entries
// after it go on referring to.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pack/container/archive_description.h"

namespace vzn {

constexpr uint64_t ENCODED_SIZE_LIMIT = uint64_t(1) << 30;
// The 4 MiB window, the largest that the reader's LZ decoder holds.
constexpr uint32_t LARGEST_DICTIONARY_CODE = 7;

struct CompressionSettings {
  // 0 to 5; nullopt chooses by contents: method 5 for WAV files of 8- or
  // 16-bit PCM, LZ for everything else, with the x86 call filter for
  // executables, and the stored method where that is smaller.
  std::optional<uint8_t> method;
  int level = 6;                 // 1 fastest to 9 smallest
  uint32_t dictionaryCode = 7;   // LZ window 2^(code + 15) bytes: 0 (32 KiB) to 7 (4 MiB)
  // Threads that encode; 0 takes one per processor, 1 encodes on the
  // caller's thread alone.
  unsigned threads = 0;
  // Receives each warning (an entry stored because its packed data failed
  // the self-check); unset prints it on standard error.
  std::function<void(const std::string& warning)> onWarning;
  // Receives the bytes of contents encoded, on the caller's thread.
  std::function<void(uint64_t bytes)> onProgress;
};

// A test's way into the self-check: changes an entry's packed bytes after
// encoding, as an encoder fault would (of a file read in pieces, those that
// the encoder hands out last).
using PackedTamper = std::function<void(const EntryDescription& entry, std::vector<uint8_t>& packed)>;

// Encodes, in order, every file entry that has no packed data yet and sets
// its method, packed data, version, CRC, dictionary code and filter-header
// flag. An entry that fails the self-check is stored, with a warning; in a
// solid run, where later entries depend on it, the whole call fails. False
// with *error set on a read, write or self-check failure.
bool CompressEntries(ArchiveDescription& archive, const CompressionSettings& settings, std::string* error,
                     const PackedTamper& tamper = nullptr);

}  // namespace vzn
