#include "unpack/range_decoder.h"

namespace vzn {

// All values here come from the packed stream: an impossible code ends the
// block before it can pick a symbol outside the model.
bool RangeDecoder::DecodeBlock(uint8_t* destination, uint32_t n, uint32_t channels) {
  if (channels < 1 || channels > 4) return false;
  const uint32_t groups = n / channels;
  for (FrequencyModel& model : models_) model.Reset();
  low_ = 0;
  range_ = 0xFFFFFFFF;
  code_ = 0;
  for (int i = 0; i < 4; ++i) code_ = code_ << 8 | reader_.ReadByte();
  bool valid = true;
  uint8_t* out = destination;
  for (uint32_t group = 0; group < groups; ++group) {
    for (uint32_t channel = 0; channel < channels; ++channel) {
      const uint32_t symbol = DecodeSymbol(models_[channel], &valid);
      if (!valid) return false;
      *out++ = uint8_t(symbol);
    }
  }
  for (uint8_t* end = destination + n; out < end; ++out) *out = reader_.ReadByte();
  return true;
}

uint32_t RangeDecoder::DecodeSymbol(FrequencyModel& model, bool* valid) {
  const uint32_t r = range_ / model.Total();
  const uint32_t value = (code_ - low_) / r;
  if (value >= model.Total()) {
    *valid = false;
    return 0;
  }
  uint32_t cumulative;
  uint32_t frequency;
  const uint32_t symbol = model.Find(value, &cumulative, &frequency);
  low_ += cumulative * r;
  range_ = r * frequency;
  while (MustShift(low_, &range_)) {
    code_ = code_ << 8 | reader_.ReadByte();
    range_ <<= 8;
    low_ <<= 8;
  }
  model.Update(symbol);
  return symbol;
}

}  // namespace vzn
