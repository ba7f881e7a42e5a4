#pragma once
// The writer's self-check: every entry that it encodes is decoded again by
// the reader's own unpack step before it goes into the archive, so that no
// archive leaves the writer that would not extract to its input. One run
// serves the whole archive, so that a solid entry is decoded with the state
// that the entries before it left, as an extraction decodes it.
#include <cstdint>
#include <memory>

#include "pack/container/content_source.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class Unpacker;

class PackedCheck {
 public:
  PackedCheck();
  ~PackedCheck();
  PackedCheck(const PackedCheck&) = delete;
  PackedCheck& operator=(const PackedCheck&) = delete;

  // Decodes the entry from its packed bytes, read in the pieces that the
  // unpack step asks for, keeping nothing: the memory it takes is the unpack
  // step's, whatever the entry's size. The unpack step's result: 0 when the
  // CRC register came out as entry.crc, RESULT_OUT_OF_MEMORY when the run
  // could not be prepared, RESULT_ACCESS_DENIED when packed could not be
  // read.
  int32_t Decode(const ContentSource& packed, const UnpackEntry& entry);
  // Forgets every decoder's state, as a new extraction run starts: for an
  // entry that is stored instead after all, which the extraction's decoders
  // never see.
  void Restart();

 private:
  int32_t resultCode_ = 0;
  std::unique_ptr<Unpacker> unpacker_;
};

}  // namespace vzn
