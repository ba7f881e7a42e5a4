#pragma once
// The unpack step: what a caller holds for one extract or test run, and the
// decoding of one file entry from a packed source into a sink.
#include <cstdint>

#include "sys/result_code.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class BitReader;
class LzDecoder;
class Method5Decoder;

class Unpacker {
 public:
  // Large enough that system calls do not dominate a stored copy.
  static constexpr uint32_t COPY_BUFFER_SIZE = 1 << 20;
  static_assert(COPY_BUFFER_SIZE % 16 == 0, "reads of whole cipher blocks");

  // resultCode: the caller's sticky result code, which the ends share.
  explicit Unpacker(int32_t& resultCode) : resultCode_(resultCode) {}
  ~Unpacker() { Release(); }
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // Creates the bit reader of a run; false, with result 8, when memory is short.
  bool StartRun();
  // Releases the bit reader and the decoders; the copy buffer stays.
  void EndRun();
  // Releases everything, for the archive object's close.
  void Release();

  UnpackStream& Stream() { return stream_; }
  // Valid between StartRun and EndRun.
  BitReader& Bits() { return *bitReader_; }

  // Decodes one file entry from the source's packed data into the sink; the
  // outcome is the result code. The ends are used only during the call.
  void DecodeEntry(const UnpackEntry& entry, PackedSource& source, DecodedSink& sink);

  // The output step: WriteOutput, then CountOutput.
  void OutputChunk(const uint8_t* bytes, uint32_t count);
  // Hands the chunk to the sink (a failed write sets its code) and runs the CRC.
  void WriteOutput(const uint8_t* bytes, uint32_t count);
  // The two halves of WriteOutput, for a decoder that leaves a chunk out of
  // the CRC when it was not written completely: false, with the write's
  // result, then.
  bool WriteChunk(const uint8_t* bytes, uint32_t count);
  void UpdateCrc(const uint8_t* bytes, uint32_t count);
  // Counts produced bytes and reports progress; decoders with a reporting
  // cadence of their own call it at that cadence.
  void CountOutput(uint32_t count);

  // The sticky result code: decoders stop at their next check once it is
  // not 0, and set it through Fail (the rule of sys/result_code.h).
  int32_t ResultCode() const { return resultCode_; }
  void Fail(int32_t code);
  // The entry in hand could not be written: its result is the write's
  // (disk full or access), not a verdict on the data.
  bool WriteFailed() const { return writeFailed_; }

 private:
  void FillStream(const UnpackEntry& entry);
  void RunMethod(const UnpackEntry& entry);
  void DecodeCompressed(const UnpackEntry& entry);
  void CopyStored();
  bool StoredDataEndedEarly(const UnpackEntry& entry) const;
  // False, with result 2926, when the caller asks to stop.
  bool ReportProgress();
  void JudgeCrc(const UnpackEntry& entry);

  int32_t& resultCode_;
  PackedSource* source_ = nullptr;
  DecodedSink* sink_ = nullptr;
  UnpackStream stream_ = {};
  BitReader* bitReader_ = nullptr;
  uint8_t* copyBuffer_ = nullptr;
  LzDecoder* lzDecoder_ = nullptr;
  Method5Decoder* method5Decoder_ = nullptr;
  bool writeFailed_ = false;
};

}  // namespace vzn
