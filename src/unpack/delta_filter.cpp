#include "unpack/delta_filter.h"

#include <cstring>

namespace vzn {

namespace {

constexpr uint32_t BYTE_KINDS = 5;
constexpr uint32_t WORD_KINDS = 3;
constexpr uint32_t FIRST_MASK = 255;
constexpr uint32_t FIRST_GROWN_MASK = 511;
constexpr uint32_t LARGEST_MASK = 0xFFF;
constexpr uint32_t WORD_MASK = 255;
// A choice asks only how many values occurred, not how often, so a histogram
// entry is marked rather than counted: a plain store, where an increment
// would wait for the previous one whenever residuals repeat.
constexpr uint32_t SEEN = 1;

uint32_t CountSeen(const uint32_t (&histogram)[256]) {
  uint32_t seen = 0;
  for (uint32_t mark : histogram) seen += mark != 0;
  return seen;
}

// The lag whose residuals took the fewest distinct values since the last
// choice; a kind that keeps winning is checked less and less often.
void ChooseByteKind(ByteLagPredictor& predictor) {
  uint32_t best = 0;
  uint32_t fewest = CountSeen(predictor.histograms[0]);
  for (uint32_t kind = 1; kind < BYTE_KINDS; ++kind) {
    const uint32_t seen = CountSeen(predictor.histograms[kind]);
    if (seen < fewest) {
      best = kind;
      fewest = seen;
    }
  }
  predictor.mask = best == predictor.kind ? (2 * predictor.mask + 1) & LARGEST_MASK
                                          : FIRST_GROWN_MASK;
  predictor.kind = best;
  std::memset(predictor.histograms, 0, sizeof predictor.histograms);
}

void ChooseWordKind(WordLagPredictor& predictor) {
  uint32_t best = 0;
  uint32_t fewest = ~0u;
  for (uint32_t kind = 0; kind < WORD_KINDS; ++kind) {
    const uint32_t seen =
        CountSeen(predictor.histograms[2 * kind]) + CountSeen(predictor.histograms[2 * kind + 1]);
    if (seen < fewest) {
      best = kind;
      fewest = seen;
    }
  }
  predictor.kind = best;
  std::memset(predictor.histograms, 0, sizeof predictor.histograms);
}

// Prediction and its inverse are the same map, x -> history - x (or x itself
// for kind 0); only which side is the output v, on which the state depends,
// differs. Kinds 5 to 7 of a byte predictor (a block header can start one
// there) pass bytes unchanged until the first choice, as larger kinds do for
// words.
inline uint8_t MapByte(uint32_t kind, const uint8_t* history, uint8_t x) {
  return kind - 1 < 4 ? uint8_t(history[kind - 1] - x) : x;
}

inline uint16_t MapWord(uint32_t kind, const uint16_t* history, uint16_t x) {
  return kind < WORD_KINDS ? uint16_t(history[kind] - x) : x;
}

// Runs one byte channel over every stride-th byte. The state lives in locals
// here: the histogram stores would otherwise make the compiler reload every
// field of the predictor after each mark.
void RunByteChannel(ByteLagPredictor& predictor, uint8_t* bytes, uint32_t count, uint32_t stride,
                    bool decoding) {
  uint8_t h[4];
  std::memcpy(h, predictor.history, sizeof h);
  uint32_t kind = predictor.kind;
  uint32_t mask = predictor.mask;
  uint32_t counter = predictor.counter;
  uint32_t(&histograms)[5][256] = predictor.histograms;
  for (uint32_t i = 0; i < count; i += stride) {
    const uint8_t x = bytes[i];
    const uint8_t y = MapByte(kind, h, x);
    const uint8_t v = decoding ? y : x;
    histograms[0][v] = SEEN;
    histograms[1][uint8_t(h[0] - v)] = SEEN;
    histograms[2][uint8_t(h[1] - v)] = SEEN;
    histograms[3][uint8_t(h[2] - v)] = SEEN;
    histograms[4][uint8_t(h[3] - v)] = SEEN;
    h[3] = h[2];
    h[2] = h[1];
    h[1] = h[0];
    h[0] = v;
    if ((counter & mask) == mask) {
      predictor.kind = kind;
      predictor.mask = mask;
      ChooseByteKind(predictor);
      kind = predictor.kind;
      mask = predictor.mask;
    }
    ++counter;
    bytes[i] = y;
  }
  std::memcpy(predictor.history, h, sizeof h);
  predictor.kind = kind;
  predictor.mask = mask;
  predictor.counter = counter;
}

inline uint16_t StepWord(WordLagPredictor& predictor, uint16_t x, bool decoding) {
  uint16_t* w = predictor.history;
  const uint16_t y = MapWord(predictor.kind, w, x);
  const uint16_t v = decoding ? y : x;
  for (uint32_t kind = 0; kind < WORD_KINDS; ++kind) {
    const uint16_t residual = uint16_t(w[kind] - v);
    predictor.histograms[2 * kind][residual >> 8] = SEEN;
    predictor.histograms[2 * kind + 1][residual & 0xFF] = SEEN;
  }
  w[2] = w[1];
  w[1] = w[0];
  w[0] = v;
  if ((predictor.counter & WORD_MASK) == WORD_MASK) ChooseWordKind(predictor);
  ++predictor.counter;
  return y;
}

void RunWords(WordLagPredictor& predictor, uint8_t* bytes, uint32_t count, bool decoding) {
  for (uint32_t i = 0; i + 1 < count; i += 2) {
    const uint16_t x = uint16_t(bytes[i] | bytes[i + 1] << 8);
    const uint16_t y = StepWord(predictor, x, decoding);
    bytes[i] = uint8_t(y);
    bytes[i + 1] = uint8_t(y >> 8);
  }
}

}  // namespace

void ByteLagPredictor::Reset(uint32_t initialKind) {
  std::memset(this, 0, sizeof *this);
  kind = initialKind;
  mask = FIRST_MASK;
}

uint8_t ByteLagPredictor::Decode(uint8_t a) {
  RunByteChannel(*this, &a, 1, 1, true);
  return a;
}

uint8_t ByteLagPredictor::Encode(uint8_t v) {
  RunByteChannel(*this, &v, 1, 1, false);
  return v;
}

void WordLagPredictor::Reset(uint32_t initialKind) {
  std::memset(this, 0, sizeof *this);
  kind = initialKind;
  mask = WORD_MASK;
}

uint16_t WordLagPredictor::Decode(uint16_t a) { return StepWord(*this, a, true); }

uint16_t WordLagPredictor::Encode(uint16_t v) { return StepWord(*this, v, false); }

void DeltaFilter::Reset(uint32_t initialKind, uint32_t kind, uint32_t channels) {
  kind_ = kind;
  channels_ = channels;
  if (kind == KIND_BYTES) {
    for (ByteLagPredictor& predictor : bytes_) predictor.Reset(initialKind);
  } else if (kind == KIND_WORDS) {
    words_.Reset(initialKind);
  }
}

void DeltaFilter::Apply(uint8_t* bytes, uint32_t count) { Run(bytes, count, true); }

void DeltaFilter::Encode(uint8_t* bytes, uint32_t count) { Run(bytes, count, false); }

// The channels of a group are independent, so each runs over the whole call
// on its own; the bytes after the last whole group are left alone.
void DeltaFilter::Run(uint8_t* bytes, uint32_t count, bool decoding) {
  if (kind_ == KIND_WORDS) {
    RunWords(words_, bytes, count, decoding);
  } else if (kind_ == KIND_BYTES && channels_ >= 1 && channels_ <= 4) {
    const uint32_t grouped = count / channels_ * channels_;
    if (grouped == 0) return;
    for (uint32_t channel = 0; channel < channels_; ++channel) {
      RunByteChannel(bytes_[channel], bytes + channel, grouped - channel, channels_, decoding);
    }
  }
}

}  // namespace vzn
