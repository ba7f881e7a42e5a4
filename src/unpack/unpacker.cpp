#include "unpack/unpacker.h"

#include <cstdlib>
#include <new>

#include "crypto/crc32.h"
#include "unpack/bit_reader.h"
#include "unpack/lz_decoder.h"
#include "unpack/method5_decoder.h"

namespace vzn {
namespace {

constexpr uint32_t kVersionWithDecoders = 11;
constexpr uint32_t kVersionStoredOnly = 20;
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kLastCompressedMethod = 5;
constexpr uint32_t kMethodPcm = 5;
constexpr uint32_t kFlagSolid = 0x0004;
constexpr uint32_t kFlagContinuedFromPrevious = 0x0008;
// Dictionary codes above this name windows larger than the decoder's 4 MiB.
constexpr uint32_t kLargestDictionaryCode = 7;

// Plain allocation keeps the out-of-memory path free of exceptions. Null when
// the memory for the object or for its buffers is short.
template <class Decoder>
Decoder* CreateDecoder(Unpacker& unpacker) {
  void* block = std::malloc(sizeof(Decoder));
  if (!block) return nullptr;
  Decoder* decoder = new (block) Decoder(unpacker);
  if (decoder->Create()) return decoder;
  decoder->~Decoder();
  std::free(block);
  return nullptr;
}

template <class Decoder>
void DestroyDecoder(Decoder*& decoder) {
  if (!decoder) return;
  decoder->~Decoder();
  std::free(decoder);
  decoder = nullptr;
}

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
    Fail(RESULT_OUT_OF_MEMORY);
    return false;
  }
  bitReader_ = new (block) BitReader();
  return true;
}

void Unpacker::EndRun() {
  DestroyDecoder(lzDecoder_);
  DestroyDecoder(method5Decoder_);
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

void Unpacker::DecodeEntry(const UnpackEntry& entry, PackedSource& source, DecodedSink& sink) {
  writeFailed_ = false;
  if (entry.version != kVersionWithDecoders && entry.version != kVersionStoredOnly) {
    Fail(RESULT_UNKNOWN_FORMAT);
    return;
  }
  source_ = &source;
  sink_ = &sink;
  FillStream(entry);
  RunMethod(entry);
  // The CRC covers every part; the header of the last part holds it.
  if (!source.Continues()) JudgeCrc(entry);
  source_ = nullptr;
  sink_ = nullptr;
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
    if (StoredDataEndedEarly(entry)) Fail(RESULT_INVALID_DATA);
  } else if (entry.version == kVersionWithDecoders) {
    if (entry.method <= kLastCompressedMethod) {
      DecodeCompressed(entry);
    } else {
      Fail(RESULT_UNKNOWN_METHOD);
    }
  }
}

// Method 0: the packed bytes are the contents. The sizes come from the
// entry's headers: the copy ends when the data does, whatever they claim, and
// packed bytes beyond the unpacked size are read and dropped.
void Unpacker::CopyStored() {
  if (!copyBuffer_) copyBuffer_ = static_cast<uint8_t*>(std::malloc(COPY_BUFFER_SIZE));
  if (!copyBuffer_) {
    Fail(RESULT_OUT_OF_MEMORY);
    return;
  }
  int64_t remaining = stream_.unpackedSize;
  while (stream_.packedLeft > 0) {
    // -1: the source has set the result; 0: the data ends early, and the
    // CRC check reports it.
    const int64_t read = source_->ReadPacked(stream_, copyBuffer_, COPY_BUFFER_SIZE);
    if (read <= 0) return;
    const uint32_t kept = uint32_t(read < remaining ? read : remaining);
    remaining -= kept;
    OutputChunk(copyBuffer_, kept);
    if (resultCode_ != 0) return;
  }
}

// Fewer bytes than the entry's size: the data ended first, and a CRC that
// happens to match what came must not pass it. A part that continues in the
// next volume, or continues an earlier one, holds only some of the bytes.
bool Unpacker::StoredDataEndedEarly(const UnpackEntry& entry) const {
  if (source_->Continues() || (entry.flags & kFlagContinuedFromPrevious) != 0) return false;
  return stream_.bytesProduced < stream_.unpackedSize;
}

// A decoder is created at the first entry that needs it and kept for the
// run; one that cannot be created ends the entry, and the next tries again.
void Unpacker::DecodeCompressed(const UnpackEntry& entry) {
  if (entry.method == kMethodPcm) {
    if (!method5Decoder_) method5Decoder_ = CreateDecoder<Method5Decoder>(*this);
    if (!method5Decoder_) return Fail(RESULT_OUT_OF_MEMORY);
    bitReader_->Start(*source_, stream_);
    return method5Decoder_->Run();
  }
  const uint32_t dictionaryCode = (entry.flags >> 8) & 0xF;
  if (dictionaryCode > kLargestDictionaryCode) return Fail(RESULT_INVALID_DATA);
  if (!lzDecoder_) lzDecoder_ = CreateDecoder<LzDecoder>(*this);
  if (!lzDecoder_) return Fail(RESULT_OUT_OF_MEMORY);
  bitReader_->Start(*source_, stream_);
  lzDecoder_->Run(entry.filterHeaderFlag, (entry.flags & kFlagSolid) != 0,
                  uint32_t(1) << (dictionaryCode + 15));
}

// The output step of every decoder.
void Unpacker::OutputChunk(const uint8_t* bytes, uint32_t count) {
  WriteOutput(bytes, count);
  CountOutput(count);
}

void Unpacker::WriteOutput(const uint8_t* bytes, uint32_t count) {
  WriteChunk(bytes, count);
  UpdateCrc(bytes, count);
}

bool Unpacker::WriteChunk(const uint8_t* bytes, uint32_t count) {
  const int32_t failure = sink_->Write(bytes, count);
  if (failure == 0) return true;
  Fail(failure);
  writeFailed_ = true;
  return false;
}

void Unpacker::UpdateCrc(const uint8_t* bytes, uint32_t count) {
  stream_.crc = Crc32Update(stream_.crc, bytes, count);
}

void Unpacker::CountOutput(uint32_t count) {
  stream_.bytesProduced += count;
  stream_.lastChunkSize = int32_t(count);
  ReportProgress();
}

bool Unpacker::ReportProgress() {
  const int32_t percent = ProgressPercent(stream_.bytesProduced, stream_.unpackedSize);
  if (sink_->ReportProgress(percent, stream_.lastChunkSize)) return true;
  Fail(RESULT_STOPPED);
  return false;
}

// A mismatch replaces any earlier failure except a stop by the user and a
// failed write (the data may be whole; the output is not): the exception to
// the failure rule that sys/result_code.h states.
void Unpacker::JudgeCrc(const UnpackEntry& entry) {
  if (stream_.crc == stream_.expectedCrc || resultCode_ == RESULT_STOPPED || writeFailed_) return;
  resultCode_ = entry.encryption != 0 ? RESULT_ENCRYPTED_CHECKSUM_ERROR : RESULT_CHECKSUM_ERROR;
}

void Unpacker::Fail(int32_t code) { RecordFailure(resultCode_, code); }

}  // namespace vzn
