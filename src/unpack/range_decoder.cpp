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

// The top bytes that low and low + range share leave in one step, their bits
// taken from upcoming, the stream's next 32 bits, which the caller looked at
// before the symbol was known; only an interval narrower than BOTTOM that
// straddles a top-byte boundary then needs the shared test, which cuts it back.
inline void Normalise(Coder& coder, WideBitCursor& bits, uint32_t upcoming) {
  const uint32_t differing = coder.low ^ (coder.low + coder.range);  // never 0: range > 0
  const uint32_t shift = uint32_t(__builtin_clz(differing)) & ~7u;
  coder.code = coder.code << shift | uint32_t((uint64_t(upcoming) << shift) >> 32);
  bits.Consume(shift);
  bits.RefillIfDue();
  coder.range <<= shift;
  coder.low <<= shift;
  if (coder.range >= RangeDecoder::BOTTOM) return;
  while (RangeDecoder::MustShift(coder.low, &coder.range)) {
    coder.code = coder.code << 8 | uint32_t(bits.Peek() >> 56);
    bits.Consume(8);
    bits.RefillIfDue();
    coder.range <<= 8;
    coder.low <<= 8;
  }
}

// All values here come from the packed stream: an impossible code ends the
// block before it can pick a symbol outside the model.
inline bool DecodeSymbol(Coder& coder, FrequencyModel& model, uint64_t reciprocal, WideBitCursor& bits,
                         uint32_t* symbol) {
  // Looked at now, the next bits are at hand when the symbol is known.
  const uint32_t upcoming = uint32_t(bits.Peek() >> 32);
  const uint32_t r = RangeDecoder::ScaledRange(coder.range, reciprocal);
  const uint32_t value = (coder.code - coder.low) / r;
  if (value >= model.Total()) return false;
  uint32_t cumulative;
  uint32_t frequency;
  *symbol = model.Find(value, &cumulative, &frequency);
  coder.low += cumulative * r;
  coder.range = r * frequency;
  Normalise(coder, bits, upcoming);
  model.Update(*symbol);
  return true;
}

}  // namespace

// floor((2^64 - 1) / divisor) + 1, by long division in 16-bit digits: 32-bit
// programs need no 64-bit division for it.
uint64_t RangeDecoder::ReciprocalCeiling(uint32_t divisor) {
  uint64_t quotient = 0;
  uint32_t remainder = 0;
  for (int digit = 0; digit < 4; ++digit) {
    const uint32_t part = remainder << 16 | 0xFFFF;
    quotient = quotient << 16 | part / divisor;
    remainder = part % divisor;
  }
  return quotient + 1;
}
static_assert(FrequencyModel::LIMIT < (1u << 16), "every total is a divisor that the long division takes");

void RangeDecoder::FillReciprocals() {
  for (uint32_t total = FrequencyModel::SMALLEST_TOTAL; total <= FrequencyModel::LIMIT; ++total) {
    reciprocals_[total - FrequencyModel::SMALLEST_TOTAL] = ReciprocalCeiling(total);
  }
  reciprocalsReady_ = true;
}

// The reader's position stays in registers for the whole block; it is
// refilled after every step, as the reader would.
bool RangeDecoder::DecodeBlock(uint8_t* destination, uint32_t n, uint32_t channels) {
  if (channels < 1 || channels > 4) return false;
  if (!reciprocalsReady_) FillReciprocals();
  for (FrequencyModel& model : models_) model.Reset();
  WideBitCursor bits = reader_.WideCursor();
  Coder coder = {0, 0xFFFFFFFF, uint32_t(bits.Peek() >> 32)};
  bits.Consume(32);
  bits.RefillIfDue();
  uint8_t* out = destination;
  uint8_t* const coded = destination + n / channels * channels;
  FrequencyModel* const lastModel = models_ + channels - 1;
  for (FrequencyModel* model = models_; out < coded; ++out) {
    uint32_t symbol;
    if (!DecodeSymbol(coder, *model, reciprocals_[model->Total() - FrequencyModel::SMALLEST_TOTAL], bits, &symbol)) break;
    *out = uint8_t(symbol);
    model = model == lastModel ? models_ : model + 1;
  }
  const bool valid = out == coded;
  if (valid) {
    for (uint8_t* const end = destination + n; out < end; ++out) {
      *out = uint8_t(bits.Peek() >> 56);
      bits.Consume(8);
      bits.RefillIfDue();
    }
  }
  reader_.Resume(bits);
  return valid;
}

}  // namespace vzn
