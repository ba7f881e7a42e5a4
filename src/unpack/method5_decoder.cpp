// Everything read here comes from the file: every count is checked against
// what is left before it is used, and every table before it decodes.
#include "unpack/method5_decoder.h"

#include "crypto/crc32.h"
#include "unpack/bit_reader.h"
#include "unpack/stereo_mode.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

constexpr uint32_t kBytesPerSample = 2;

uint32_t Smallest(uint32_t a, uint32_t b) { return a < b ? a : b; }

void StoreSample(uint8_t* bytes, int32_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(uint32_t(value) >> 8);
}

int32_t LoadLe32Signed(const uint8_t* bytes) {
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                 uint32_t(bytes[3]) << 24);
}

}  // namespace

Method5Decoder::Method5Decoder(Unpacker& unpacker) : unpacker_(unpacker) {}
Method5Decoder::~Method5Decoder() = default;

bool Method5Decoder::Create() {
  return precode_.Create(BYTE_PRECODE_SYMBOLS, BYTE_PRECODE_BITS) &&
         tableA_.Create(BYTE_TABLE_SYMBOLS, BYTE_TABLE_BITS) &&
         tableB_.Create(BYTE_TABLE_SYMBOLS, BYTE_TABLE_BITS);
}

void Method5Decoder::Run() {
  bits_ = &unpacker_.Bits();
  ReadParameters();
  if (!RecordFitsEntry()) return unpacker_.Fail(RESULT_INVALID_DATA);
  bufferFill_ = 0;
  CopyRaw(parameters_.leadingRaw);
  const bool twoChannels = parameters_.channels == 2;
  if (parameters_.bitsPerSample == 16) {
    DecodeSampleSection(twoChannels);
  } else {
    DecodeByteSection(twoChannels);
  }
  CopyRaw(parameters_.trailingRaw);
}

// The record is not output, but the entry's CRC covers it.
void Method5Decoder::ReadParameters() {
  uint8_t record[METHOD5_RECORD_SIZE];
  for (uint8_t& byte : record) byte = bits_->ReadByte();
  unpacker_.Stream().crc = Crc32Update(unpacker_.Stream().crc, record, METHOD5_RECORD_SIZE);
  parameters_.leadingRaw = LoadLe32Signed(record + METHOD5_RECORD_LEADING);
  parameters_.trailingRaw = LoadLe32Signed(record + METHOD5_RECORD_TRAILING);
  parameters_.sampleBytes = uint32_t(LoadLe32Signed(record + METHOD5_RECORD_SAMPLE_BYTES));
  parameters_.channels = record[METHOD5_RECORD_CHANNELS];
  parameters_.bitsPerSample = record[METHOD5_RECORD_BITS];
}

// A record that promises more output than the entry holds is damaged: the
// sections would run on stale buffer contents for up to 6 GiB before the
// CRC says so. The 16-bit section may leave up to 3 of its bytes to the
// trailing raw section, which then counts them a second time.
bool Method5Decoder::RecordFitsEntry() const {
  constexpr int64_t kLeftBySamples = 3;
  const int64_t leading = parameters_.leadingRaw > 0 ? parameters_.leadingRaw : 0;
  const int64_t trailing = parameters_.trailingRaw > 0 ? parameters_.trailingRaw : 0;
  const int64_t samples = int64_t(parameters_.sampleBytes) - kLeftBySamples;
  return leading + (samples > 0 ? samples : 0) + trailing <= unpacker_.Stream().unpackedSize;
}

// A raw section also stops once the result code is set (a cancel, or bad
// data before it) or the stream has run dry, instead of copying up to 2 GiB
// that nobody will keep.
// Four bytes at a time: a 32-bit value holds them in stream order.
void Method5Decoder::CopyRaw(int32_t count) {
  while (count > 0 && unpacker_.ResultCode() == 0) {
    if (bits_->Overrun()) return (void)FailBadData();
    const uint32_t chunk = Smallest(uint32_t(count), BUFFER_SIZE);
    uint32_t i = 0;
    for (; i + 4 <= chunk; i += 4) {
      const uint32_t word = bits_->ReadBits(32);
      buffer_[i] = uint8_t(word >> 24);
      buffer_[i + 1] = uint8_t(word >> 16);
      buffer_[i + 2] = uint8_t(word >> 8);
      buffer_[i + 3] = uint8_t(word);
    }
    for (; i < chunk; ++i) buffer_[i] = bits_->ReadByte();
    unpacker_.OutputChunk(buffer_, chunk);
    count -= int32_t(chunk);
  }
}

void Method5Decoder::DecodeByteSection(bool twoChannels) {
  const uint32_t mask = twoChannels ? BytePredictor::MASK_TWO_CHANNELS : BytePredictor::MASK_ONE_CHANNEL;
  bytePredictors_[0].Reset(mask);
  bytePredictors_[1].Reset(mask);
  // Without split the bytes go to the channels in turn; one channel keeps
  // the first predictor.
  const uint32_t turn = twoChannels ? 1 : 0;
  blockSymbolsLeft_ = 0;
  uint32_t left = parameters_.sampleBytes;
  while (unpacker_.ResultCode() == 0 && left != 0) {
    if (blockSymbolsLeft_ == 0 && !ReadByteBlockHeader(twoChannels)) break;
    if (!split_) {
      left -= DecodeSymbols(left, turn);
    } else if (left >= 2) {
      left -= DecodePairs(left);
    } else {
      // A pair takes two bytes: an odd count would wrap around past zero.
      FailBadData();
      break;
    }
  }
  Flush();
}

// As many symbols as the block, the count and the buffer allow; returns
// the bytes produced. The symbols come first and each channel's predictor
// then runs over its own, so that each keeps its history in registers; one
// channel reads and predicts in one loop instead, which overlaps the two
// (builds for size leave that loop out).
uint32_t Method5Decoder::DecodeSymbols(uint32_t left, uint32_t turn) {
  MakeRoom(1);
  const uint32_t run = Smallest(Smallest(blockSymbolsLeft_, left), BUFFER_SIZE - bufferFill_);
  uint8_t* out = buffer_ + bufferFill_;
  const PrefixLookup table = tableA_.Lookup();
  BitCursor bits = bits_->Cursor();
#ifndef __OPTIMIZE_SIZE__
  if (turn == 0) {
    bytePredictors_[0].DecodeFrom([&table, &bits] { return uint8_t(table.Decode(bits)); }, out, run, 1);
    bits_->Resume(bits);
    return FinishSymbols(run);
  }
#endif
  for (uint32_t i = 0; i < run; ++i) out[i] = uint8_t(table.Decode(bits));
  bits_->Resume(bits);
  if (turn == 0) {
    bytePredictors_[0].DecodeBytes(out, run, 1);
  } else {
    bytePredictors_[channel_].DecodeBytes(out, (run + 1) / 2, 2);
    bytePredictors_[channel_ ^ 1].DecodeBytes(out + 1, run / 2, 2);
    channel_ ^= run & 1;
  }
  return FinishSymbols(run);
}

uint32_t Method5Decoder::FinishSymbols(uint32_t run) {
  bufferFill_ += run;
  blockSymbolsLeft_ -= run;
  return run;
}

// Split: a symbol of table A for the first channel, one of table B for the
// second; the pair is one block symbol.
uint32_t Method5Decoder::DecodePairs(uint32_t left) {
  MakeRoom(2);
  const uint32_t run = Smallest(Smallest(blockSymbolsLeft_, left / 2), (BUFFER_SIZE - bufferFill_) / 2);
  uint8_t* out = buffer_ + bufferFill_;
  const PrefixLookup first = tableA_.Lookup(), second = tableB_.Lookup();
  BitCursor bits = bits_->Cursor();
  for (uint32_t i = 0; i < run; ++i) {
    out[2 * i] = uint8_t(first.Decode(bits));
    out[2 * i + 1] = uint8_t(second.Decode(bits));
  }
  bits_->Resume(bits);
  bytePredictors_[0].DecodeBytes(out, run, 2);
  bytePredictors_[1].DecodeBytes(out + 1, run, 2);
  bufferFill_ += 2 * run;
  blockSymbolsLeft_ -= run;
  return 2 * run;
}

// A block of no symbols means nothing and would let headers be read without
// end; symbols 256 and 257 stand for no byte. Both are refused as bad data,
// the latter when the table arrives, so that decoding needs no test.
bool Method5Decoder::ReadByteBlockHeader(bool twoChannels) {
  if (bits_->Overrun()) return FailBadData();
  blockSymbolsLeft_ = bits_->ReadBits(BYTE_BLOCK_COUNT_BITS);
  split_ = twoChannels && bits_->ReadFlag();
  channel_ = 0;
  if (blockSymbolsLeft_ == 0) return FailBadData();
  if (!ReadPlainLengths(precode_, *bits_) || !ReadByteTable(tableA_)) return FailBadData();
  if (split_ && !ReadByteTable(tableB_)) return FailBadData();
  return true;
}

bool Method5Decoder::ReadByteTable(HuffmanTable& table) {
  if (!ReadPrecodedLengths(precode_, table, *bits_)) return false;
  const uint32_t* lengths = table.Lengths();
  return lengths[256] == 0 && lengths[257] == 0;
}

void Method5Decoder::DecodeSampleSection(bool twoChannels) {
  samplePredictors_[0].Reset();
  samplePredictors_[1].Reset();
  const uint32_t frameBytes = (twoChannels ? 2 : 1) * kBytesPerSample;
  uint32_t left = parameters_.sampleBytes;
  while (unpacker_.ResultCode() == 0 && left >= SAMPLE_SECTION_MIN_BYTES) {
    uint32_t mode, length;
    if (!ReadSampleBlockHeader(frameBytes, &left, &mode, &length)) break;
    if (!ReadResidualBlock(samplePredictors_[0], values_[0], length)) break;
    if (twoChannels && !ReadResidualBlock(samplePredictors_[1], values_[1], length)) break;
    // Room for 2·n samples even with one channel: the chunks stay those of
    // the format's own buffer.
    MakeRoom(2 * length * kBytesPerSample);
    if (twoChannels) {
      AppendJoined(mode, length);
    } else {
      AppendSamples(values_[0], length);
    }
  }
  Flush();
}

// The 11-bit length allows up to 2,047, more than a block holds, and a
// length of 0 would read headers without end; a block that takes more
// bytes than are left would let the count wrap around. All three are bad
// data.
bool Method5Decoder::ReadSampleBlockHeader(uint32_t bytesPerFrame, uint32_t* sampleBytesLeft,
                                           uint32_t* stereoMode, uint32_t* length) {
  if (bits_->Overrun()) return FailBadData();
  const bool explicitLength = bits_->ReadFlag();
  *stereoMode = bits_->ReadBits(STEREO_MODE_BITS);
  *length = explicitLength ? bits_->ReadBits(SAMPLE_BLOCK_LENGTH_BITS) : SAMPLE_BLOCK_LENGTH;
  if (*length == 0 || *length > SAMPLE_BLOCK_LENGTH) return FailBadData();
  const uint32_t blockBytes = *length * bytesPerFrame;
  if (blockBytes > *sampleBytesLeft) return FailBadData();
  *sampleBytesLeft -= blockBytes;
  return true;
}

// Kinds 5 to 7 have no rule: bad data. Each residual is a sign bit, the
// quotient in unary (zeros ended by a one), and k low bits.
bool Method5Decoder::ReadResidualBlock(SamplePredictor& predictor, int32_t* values,
                                       uint32_t length) {
  const uint32_t kind = bits_->ReadBits(RESIDUAL_KIND_BITS);
  const uint32_t k = bits_->ReadBits(RICE_PARAMETER_BITS);
  if (kind >= SamplePredictor::KIND_COUNT) return FailBadData();
  BitCursor bits = bits_->Cursor();
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t window = bits.Window();
    const uint32_t afterSign = window << 1;
    const uint32_t quotient = afterSign != 0 ? uint32_t(__builtin_clz(afterSign)) : 32;
    uint32_t magnitude;
    if (quotient + 2 + k <= 32) {
      // Usually the whole residual is in the window: one skip. The low bits
      // are the top k of what follows the one (none when k is 0).
      const uint32_t rest = afterSign << quotient << 1;
      magnitude = quotient << k | uint32_t(uint64_t(rest) >> (32 - k));
      bits.Skip(quotient + 2 + k);
    } else {
      bits_->Resume(bits);
      if (!ReadLongResidual(k, &magnitude)) return FailBadData();
      bits = bits_->Cursor();
    }
    const uint32_t sign = uint32_t(int32_t(window) >> 31);
    residuals_[i] = int32_t((magnitude ^ sign) - sign);
  }
  bits_->Resume(bits);
  predictor.DecodeBlock(kind, residuals_, values, length);
  return true;
}

// A residual that does not fit the window, from its sign bit on.
bool Method5Decoder::ReadLongResidual(uint32_t k, uint32_t* magnitude) {
  bits_->Skip(1);
  uint32_t quotient;
  if (!ReadRiceQuotient(&quotient)) return false;
  *magnitude = quotient << k | bits_->ReadBits(k);
  return true;
}

// The zeros up to the next one, which is skipped too; refused at the limit.
bool Method5Decoder::ReadRiceQuotient(uint32_t* quotient) {
  uint32_t zeros = 0;
  while (bits_->Window() == 0) {
    zeros += 32;
    if (zeros >= RICE_QUOTIENT_LIMIT) return false;
    bits_->Skip(32);
  }
  const uint32_t lastZeros = uint32_t(__builtin_clz(bits_->Window()));
  zeros += lastZeros;
  if (zeros >= RICE_QUOTIENT_LIMIT) return false;
  bits_->Skip(lastZeros + 1);
  *quotient = zeros;
  return true;
}

// Cut to 16 bits, little-endian.
void Method5Decoder::AppendSamples(const int32_t* values, uint32_t length) {
  uint8_t* out = buffer_ + bufferFill_;
  for (uint32_t i = 0; i < length; ++i) StoreSample(out + 2 * i, values[i]);
  bufferFill_ += length * kBytesPerSample;
}

// Interleaved pairs, the first channel first. The mode is the same for the
// whole block, so its test inside the loop costs next to nothing.
void Method5Decoder::AppendJoined(uint32_t stereoMode, uint32_t length) {
  uint8_t* out = buffer_ + bufferFill_;
  for (uint32_t i = 0; i < length; ++i) {
    int32_t first, second;
    JoinChannels(stereoMode, values_[0][i], values_[1][i], &first, &second);
    StoreSample(out + 4 * i, first);
    StoreSample(out + 4 * i + 2, second);
  }
  bufferFill_ += 2 * length * kBytesPerSample;
}

void Method5Decoder::MakeRoom(uint32_t bytes) {
  if (bufferFill_ + bytes > BUFFER_SIZE) Flush();
}

void Method5Decoder::Flush() {
  if (bufferFill_ == 0) return;
  unpacker_.OutputChunk(buffer_, bufferFill_);
  bufferFill_ = 0;
}

// Ends the section; what was decoded before still goes out.
bool Method5Decoder::FailBadData() {
  unpacker_.Fail(RESULT_INVALID_DATA);
  return false;
}

}  // namespace vzn
