#pragma once
// Hand-made method 5 streams, with the decoding of such a stream (or an
// encoder's) as an entry through the real unpack step.
#include <cstdint>
#include <vector>

#include "crypto/crc32.h"
#include "pack/encode/bit_writer.h"
#include "pack/encode/prefix_code.h"
#include "unpack/unpack_harness.h"

namespace vzn::testing {

// The test names every field; what the output must become it states
// separately, from the format's rules rather than from the decoder's code.
class Method5StreamWriter {
 public:
  // Byte tables in which symbols 0 to 255 all have 8-bit codes: the code of
  // a symbol is its own value.
  static CodeLengths FlatByteTable() {
    CodeLengths lengths(258, 8);
    lengths[256] = lengths[257] = 0;
    return lengths;
  }

  void Record(int32_t leadingRaw, int32_t trailingRaw, uint32_t sampleBytes, uint8_t channels,
              uint8_t bitsPerSample) {
    for (int32_t value : {leadingRaw, trailingRaw, int32_t(sampleBytes)}) {
      for (int i = 0; i < 4; ++i) record_.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }
    record_.insert(record_.end(), {channels, bitsPerSample, 0, 0, 0, 0});
    Raw(record_);
  }

  void Raw(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) writer_.WriteByte(byte);
  }

  // 16-bit: the block header; a length of 384 may still be sent explicitly.
  void SampleBlock(uint32_t length, uint32_t stereoMode, bool explicitLength = true) {
    writer_.WriteFlag(explicitLength);
    writer_.WriteBits(stereoMode, 2);
    if (explicitLength) writer_.WriteBits(length, 11);
  }

  void Residuals(uint32_t kind, uint32_t k, const std::vector<int32_t>& residuals) {
    writer_.WriteBits(kind, 3);
    writer_.WriteBits(k, 4);
    for (int32_t e : residuals) {
      const uint32_t magnitude = e < 0 ? 0u - uint32_t(e) : uint32_t(e);
      writer_.WriteFlag(e < 0);
      Zeros(magnitude >> k);
      writer_.WriteBits(1, 1);
      writer_.WriteBits(magnitude & ((1u << k) - 1), k);
    }
  }

  void Zeros(uint32_t count) {
    for (; count >= 32; count -= 32) writer_.WriteBits(0, 32);
    writer_.WriteBits(0, count);
  }

  // 8-bit: the block header with its tables (B only when split).
  void ByteBlock(uint32_t symbolCount, bool twoChannels, bool split, const CodeLengths& tableA,
                 const CodeLengths& tableB = {}) {
    writer_.WriteBits(symbolCount, 14);
    if (twoChannels) writer_.WriteFlag(split);
    PrecodedLengths precode;
    precode.Add(tableA);
    if (split) precode.Add(tableB);
    precode.WritePrecode(writer_);
    precode.WriteTable(writer_, 0);
    if (split) precode.WriteTable(writer_, 1);
  }

  // Symbols under a flat table.
  void FlatSymbols(const std::vector<uint8_t>& symbols) {
    for (uint8_t symbol : symbols) writer_.WriteBits(symbol, 8);
  }

  BitWriter& Writer() { return writer_; }
  // The stream, with a tail of zero bytes, as stale data past the end.
  std::vector<uint8_t> Finish() {
    std::vector<uint8_t> stream = writer_.Finish();
    stream.resize(stream.size() + 64, 0);
    return stream;
  }
  // The CRC register of an entry whose output is output.
  uint32_t CrcWith(const std::vector<uint8_t>& output) const {
    const uint32_t crc = Crc32Update(0xFFFFFFFF, record_.data(), uint32_t(record_.size()));
    return output.empty() ? crc : Crc32Update(crc, output.data(), uint32_t(output.size()));
  }

 private:
  BitWriter writer_;
  std::vector<uint8_t> record_;
};

struct Method5Outcome {
  int32_t result;
  std::vector<uint8_t> output;
};

inline Method5Outcome DecodeMethod5(const std::vector<uint8_t>& packed, uint32_t crc,
                                    uint64_t unpackedSize) {
  UnpackHarness harness;
  if (!harness.Ready()) return {-1, {}};
  harness.OpenArchive(packed, 30);
  harness.OpenOutput();
  const int32_t result = harness.Decode(UnpackEntry{11, 5, 0, 0, 0, crc, packed.size(), unpackedSize});
  return {result, harness.Output()};
}

}  // namespace vzn::testing
