#include "unpack/unpacker.h"

#include <cstdlib>
#include <new>

#include "unpack/bit_reader.h"

namespace vzn {
namespace {

constexpr uint32_t kVersionWithDecoders = 11;
constexpr uint32_t kVersionStoredOnly = 20;
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kLastCompressedMethod = 5;

// A size with the top bit set would turn negative and make every count
// derived from it negative; no file is that large.
int64_t SignedSize(uint64_t size) {
  return size > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(size);
}

}  // namespace

bool Unpacker::StartRun() {
  if (bitReader_) return true;
  // Plain allocation keeps the out-of-memory path free of exceptions.
  void* block = std::malloc(sizeof(BitReader));
  if (!block) {
    Fail(UNPACK_RESULT_NO_MEMORY);
    return false;
  }
  bitReader_ = new (block) BitReader(*this);
  return true;
}

void Unpacker::EndRun() {
  if (!bitReader_) return;
  bitReader_->~BitReader();
  std::free(bitReader_);
  bitReader_ = nullptr;
}

void Unpacker::Release() {
  EndRun();
  std::free(copyBuffer_);
  copyBuffer_ = nullptr;
}

void Unpacker::DecodeEntry(const UnpackEntry& entry) {
  if (entry.version != kVersionWithDecoders && entry.version != kVersionStoredOnly) {
    Fail(UNPACK_RESULT_UNKNOWN_FORMAT);
    return;
  }
  FillStream(entry);
  RunMethod(entry);
  // The CRC covers every part; the header of the last part holds it.
  if (host_.continuation) return;
  JudgeCrc(entry);
}

void Unpacker::FillStream(const UnpackEntry& entry) {
  stream_ = UnpackStream{};
  stream_.crc = 0xFFFFFFFF;
  stream_.unpackedSize = SignedSize(entry.unpackedSize);
  stream_.packedLeft = SignedSize(entry.packedSize);
  stream_.outputLeft = stream_.unpackedSize;
  stream_.callFilterSize = uint32_t(entry.unpackedSize);
  stream_.expectedCrc = entry.crc;
}

// Version 20 knows only the stored method: any other produces nothing and
// the CRC check decides.
void Unpacker::RunMethod(const UnpackEntry& entry) {
  if (entry.method == kMethodStored) {
    CopyStored();
  } else if (entry.version == kVersionWithDecoders) {
    if (entry.method <= kLastCompressedMethod) {
      DecodeCompressed(entry);
    } else {
      Fail(UNPACK_RESULT_UNKNOWN_METHOD);
    }
  }
}

// The decoders of methods 1 to 5 plug in here; until they exist the methods
// are refused like unknown ones.
void Unpacker::DecodeCompressed(const UnpackEntry& /*entry*/) {
  Fail(UNPACK_RESULT_UNKNOWN_METHOD);
}

// A mismatch replaces any earlier failure except a stop by the user.
void Unpacker::JudgeCrc(const UnpackEntry& entry) {
  if (stream_.crc == stream_.expectedCrc || host_.resultCode == UNPACK_RESULT_STOPPED) return;
  host_.resultCode = entry.encryption != 0 ? UNPACK_RESULT_CRC_ENCRYPTED : UNPACK_RESULT_CRC;
}

// The result code is sticky: the first failure stands.
void Unpacker::Fail(int32_t code) {
  if (host_.resultCode == 0) host_.resultCode = code;
}

}  // namespace vzn
