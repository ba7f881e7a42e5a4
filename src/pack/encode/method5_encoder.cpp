/*
 * Checks the layout and settings, then writes one packed stream: a parameter record, the leading
 * raw bytes, the coded samples and the raw tail. For 16-bit sound the block plan must come first,
 * because it decides how many sample bytes get coded and so the tail count that the record already
 * has to hold. The checksum is taken separately, over the record and the unpacked input.
 */
#include "pack/encode/method5_encoder.h"

#include <stdexcept>
#include <utility>

#include "crypto/crc32.h"
#include "pack/encode/pcm16_section_encoder.h"
#include "pack/encode/pcm8_section_encoder.h"
#include "pack/encode/word_packer.h"
#include "unpack/method5_format.h"
#include "unpack/stereo_mode.h"
#include "unpack/sample_predictor.h"

namespace vzn {
namespace {

constexpr uint64_t kCountLimit = 0x7FFFFFFF;  // the raw counts are 32-bit signed
constexpr uint32_t kCrcPiece = 1u << 30;

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

void CheckInput(size_t size, const PcmLayout& layout, const Method5Options& options) {
  Require(layout.channels == 1 || layout.channels == 2, "method 5: 1 or 2 channels");
  Require(layout.bitsPerSample == 8 || layout.bitsPerSample == 16, "method 5: 8 or 16 bits");
  // Summed in 64 bits, so parts that would wrap 32 bits cannot pass as a match. With the size
  // limit that follows, this bounds each part as well as the whole.
  Require(uint64_t(layout.leadingRaw) + layout.sampleBytes + layout.trailingRaw == size,
          "method 5: the layout does not cover the data");
  Require(size <= kCountLimit, "method 5: data of 2 GiB or more");
  Require(!options.byteBlockLength ||
              (*options.byteBlockLength >= 1 && *options.byteBlockLength <= BYTE_BLOCK_MAX_SYMBOLS),
          "method 5: byte block length out of range");
  // A length of 0 must not get through: PlanSampleBlocks would take nothing off its remainder and
  // never end.
  Require(!options.blockLength ||
              (*options.blockLength >= 1 && *options.blockLength <= SAMPLE_BLOCK_LENGTH),
          "method 5: block length out of range");
  // A kind past the last would make BestResidualBlock skip all of them and return null residuals.
  Require(!options.residualKind || *options.residualKind < SamplePredictor::KIND_COUNT,
          "method 5: residual kind out of range");
  Require(!options.stereoMode || *options.stereoMode < STEREO_MODE_COUNT,
          "method 5: stereo mode out of range");
}

void PutLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

void WriteRaw(WordPacker& packer, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) packer.WriteByte(bytes[i]);
}

// Feeds the register in pieces whose length fits 32 bits; zero bytes leave it as it was.
uint32_t CrcOf(uint32_t crc, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const uint32_t piece = count < kCrcPiece ? uint32_t(count) : kCrcPiece;
    crc = Crc32Update(crc, bytes, piece);
    bytes += piece;
    count -= piece;
  }
  return crc;
}

}  // namespace

// Sample bytes that no block can carry go with the trailing raw bytes; the
// record still counts them as sample bytes, where the reader's loop leaves
// them alone.
Method5Output EncodeMethod5(const uint8_t* data, size_t size, const PcmLayout& layout,
                            const Method5Options& options) {
  CheckInput(size, layout, options);
  const uint8_t* samples = data + layout.leadingRaw;
  std::vector<uint32_t> plan;
  uint32_t codedBytes = layout.sampleBytes;
  if (layout.bitsPerSample == 16) {
    plan = PlanSampleBlocks(layout.sampleBytes, layout.channels,
                            options.blockLength.value_or(SAMPLE_BLOCK_LENGTH));
    codedBytes = 0;
    // Counts whole frames only: a plan of one 384-sample stereo block codes 384 * 2 * 2 = 1,536
    // bytes, so of 1,537 sample bytes one joins the tail. An empty plan leaves them all raw.
    for (uint32_t length : plan) codedBytes += length * 2 * layout.channels;
  }
  const uint32_t trailingRaw = layout.trailingRaw + (layout.sampleBytes - codedBytes);

  // Zeroed because the whole record is both written and checksummed, including any byte not set
  // below.
  uint8_t record[METHOD5_RECORD_SIZE] = {};
  PutLe32(record + METHOD5_RECORD_LEADING, layout.leadingRaw);
  PutLe32(record + METHOD5_RECORD_TRAILING, trailingRaw);
  PutLe32(record + METHOD5_RECORD_SAMPLE_BYTES, layout.sampleBytes);
  record[METHOD5_RECORD_CHANNELS] = layout.channels;
  record[METHOD5_RECORD_BITS] = layout.bitsPerSample;

  // The record, the leading raw bytes, the section and the trailing raw
  // bytes: megabytes of short codes, through a packer.
  WordPacker packer;
  packer.Reserve(size);
  WriteRaw(packer, record, METHOD5_RECORD_SIZE);
  WriteRaw(packer, data, layout.leadingRaw);
  if (layout.bitsPerSample == 16) {
    WriteSampleSection(packer, samples, plan, layout.channels, options);
  } else {
    WriteByteSection(packer, samples, layout.sampleBytes, layout.channels, options);
  }
  // The uncoded sample bytes and the trailing bytes lie next to each other in the input, so one
  // run covers both.
  WriteRaw(packer, samples + codedBytes, trailingRaw);
  std::vector<uint8_t> packed = packer.Finish();
  const uint32_t crc = CrcOf(Crc32Update(0xFFFFFFFF, record, sizeof record), data, size);
  return Method5Output{std::move(packed), crc};
}

}  // namespace vzn
