#include "pack/encode/range_encoder.h"

#include <cassert>

#include "unpack/frequency_model.h"
#include "unpack/range_decoder.h"

namespace vzn {

namespace {

// The reader's coder run forwards: each step narrows the interval exactly as
// the reader does, and the top bytes that both sides shift out are written.
// Without a writer it only counts them.
class RangeEncoder {
 public:
  explicit RangeEncoder(BitWriter* writer) : writer_(writer) {}

  void EncodeSymbol(FrequencyModel& model, uint8_t symbol) {
    const uint32_t r = range_ / model.Total();
    uint32_t cumulative;
    uint32_t frequency;
    model.Interval(symbol, &cumulative, &frequency);
    low_ += cumulative * r;
    range_ = r * frequency;
    while (RangeDecoder::MustShift(low_, &range_)) {
      Emit(uint8_t(low_ >> 24));
      range_ <<= 8;
      low_ <<= 8;
    }
    model.Update(symbol);
  }

  // The reader starts by taking four bytes; these are the ones it still
  // lacks when the last symbol is done.
  void Finish() {
    for (int shift = 24; shift >= 0; shift -= 8) Emit(uint8_t(low_ >> shift));
  }

  void Emit(uint8_t byte) {
    if (writer_) writer_->WriteByte(byte);
    ++bytes_;
  }

  uint64_t Bytes() const { return bytes_; }

 private:
  BitWriter* writer_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint64_t bytes_ = 0;
};

uint64_t EncodeBlock(BitWriter* writer, const uint8_t* bytes, uint32_t n, uint32_t channels) {
  assert(channels >= 1 && channels <= 4);
  FrequencyModel models[4];
  for (FrequencyModel& model : models) model.Reset();
  RangeEncoder encoder(writer);
  const uint32_t coded = n / channels * channels;
  for (uint32_t i = 0; i < coded; i += channels) {
    for (uint32_t channel = 0; channel < channels; ++channel) {
      encoder.EncodeSymbol(models[channel], bytes[i + channel]);
    }
  }
  encoder.Finish();
  for (uint32_t i = coded; i < n; ++i) encoder.Emit(bytes[i]);
  return encoder.Bytes() * 8;
}

}  // namespace

void EncodeRangeBlock(BitWriter& writer, const uint8_t* bytes, uint32_t n, uint32_t channels) {
  EncodeBlock(&writer, bytes, n, channels);
}

uint64_t RangeBlockBits(const uint8_t* bytes, uint32_t n, uint32_t channels) {
  return EncodeBlock(nullptr, bytes, n, channels);
}

}  // namespace vzn
