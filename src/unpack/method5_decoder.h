#pragma once
// The decoder of method 5: 8-bit or 16-bit PCM samples in one or two
// channels between two runs of bytes stored as they are.
#include <cstdint>

#include "unpack/byte_predictor.h"
#include "unpack/huffman_table.h"
#include "unpack/method5_format.h"
#include "unpack/sample_predictor.h"

namespace vzn {

class BitReader;
class Unpacker;

class Method5Decoder {
 public:
  explicit Method5Decoder(Unpacker& unpacker);
  ~Method5Decoder();
  Method5Decoder(const Method5Decoder&) = delete;
  Method5Decoder& operator=(const Method5Decoder&) = delete;

  // Allocates the buffers and tables; false when memory is short.
  bool Create();
  // Decodes the current entry from the run's bit reader, which the unpack
  // step has started.
  void Run();

 private:
  static constexpr uint32_t BUFFER_SIZE = 36864;
  static_assert(BUFFER_SIZE % 4 == 0, "whole 16-bit sample pairs");

  struct Parameters {
    int32_t leadingRaw;   // none when 0 or less
    int32_t trailingRaw;  // none when 0 or less
    uint32_t sampleBytes;
    uint8_t channels;
    uint8_t bitsPerSample;
  };

  void ReadParameters();
  bool RecordFitsEntry() const;
  void CopyRaw(int32_t count);

  void DecodeByteSection(bool twoChannels);
  uint32_t DecodeSymbols(uint32_t left, uint32_t turn);
  uint32_t FinishSymbols(uint32_t run);
  uint32_t DecodePairs(uint32_t left);
  bool ReadByteBlockHeader(bool twoChannels);
  bool ReadByteTable(HuffmanTable& table);

  void DecodeSampleSection(bool twoChannels);
  bool ReadSampleBlockHeader(uint32_t bytesPerFrame, uint32_t* sampleBytesLeft,
                             uint32_t* stereoMode, uint32_t* length);
  bool ReadResidualBlock(SamplePredictor& predictor, int32_t* values, uint32_t length);
  bool ReadLongResidual(uint32_t k, uint32_t* magnitude);
  bool ReadRiceQuotient(uint32_t* quotient);
  void AppendSamples(const int32_t* values, uint32_t length);
  void AppendJoined(uint32_t stereoMode, uint32_t length);

  void MakeRoom(uint32_t bytes);
  void Flush();
  bool FailBadData();

  Unpacker& unpacker_;
  BitReader* bits_ = nullptr;
  HuffmanTable precode_;
  HuffmanTable tableA_;
  HuffmanTable tableB_;
  Parameters parameters_ = {};
  uint32_t blockSymbolsLeft_ = 0;
  bool split_ = false;     // two channels: pairs of symbols from tables A and B
  uint32_t channel_ = 0;   // two channels without split: the predictor of the next byte
  BytePredictor bytePredictors_[2];
  SamplePredictor samplePredictors_[2];
  int32_t residuals_[SAMPLE_BLOCK_LENGTH];
  int32_t values_[2][SAMPLE_BLOCK_LENGTH];
  uint32_t bufferFill_ = 0;
  uint8_t buffer_[BUFFER_SIZE];
};

}  // namespace vzn
