#include "unpack/range_decoder.h"

namespace vzn {
namespace {

// The coder's registers, kept in locals while a block is decoded: the bytes
// stored into the destination could otherwise alias them.
struct Coder {
  uint32_t low;
  uint32_t range;
  uint32_t code;
};

// All values here come from the packed stream: an impossible code ends the
// block before it can pick a symbol outside the model.
bool DecodeSymbol(Coder& coder, FrequencyModel& model, BitCursor& bits, uint32_t* symbol) {
  const uint32_t r = coder.range / model.Total();
  const uint32_t value = (coder.code - coder.low) / r;
  if (value >= model.Total()) return false;
  uint32_t cumulative;
  uint32_t frequency;
  *symbol = model.Find(value, &cumulative, &frequency);
  coder.low += cumulative * r;
  coder.range = r * frequency;
  while (RangeDecoder::MustShift(coder.low, &coder.range)) {
    coder.code = coder.code << 8 | bits.ReadBits(8);
    coder.range <<= 8;
    coder.low <<= 8;
  }
  model.Update(*symbol);
  return true;
}

}  // namespace

// The reader's position stays in registers for the whole block.
bool RangeDecoder::DecodeBlock(uint8_t* destination, uint32_t n, uint32_t channels) {
  if (channels < 1 || channels > 4) return false;
  for (FrequencyModel& model : models_) model.Reset();
  BitCursor bits = reader_.Cursor();
  Coder coder = {0, 0xFFFFFFFF, 0};
  for (int i = 0; i < 4; ++i) coder.code = coder.code << 8 | bits.ReadBits(8);
  uint8_t* out = destination;
  uint8_t* const coded = destination + n / channels * channels;
  for (uint32_t channel = 0; out < coded; ++out) {
    uint32_t symbol;
    if (!DecodeSymbol(coder, models_[channel], bits, &symbol)) break;
    *out = uint8_t(symbol);
    channel = channel + 1 == channels ? 0 : channel + 1;
  }
  const bool valid = out == coded;
  if (valid) {
    for (uint8_t* const end = destination + n; out < end; ++out) *out = uint8_t(bits.ReadBits(8));
  }
  reader_.Resume(bits);
  return valid;
}

}  // namespace vzn
