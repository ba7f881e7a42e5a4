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
// entry is a byte that is marked rather than counted: a plain store, where
// an increment would wait for the previous one whenever residuals repeat,
// and a choice scans and clears a quarter of the memory.
constexpr uint8_t SEEN = 1;

uint32_t CountSeen(const uint8_t (&histogram)[256]) {
  uint32_t seen = 0;
  for (uint8_t mark : histogram) seen += mark != 0;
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

// The values that a predictor takes before its next choice, the choosing one
// included: masks are all ones below some bit, so the choice falls on
// counter | mask.
uint32_t UntilChoice(uint32_t counter, uint32_t mask) { return (counter | mask) - counter + 1; }

// One byte channel between two choices, every stride-th byte: the kind
// stays fixed, so the history stays in registers and the lag's choice is a
// selection the processor foresees. Prediction and its inverse are the same
// map, x -> history - x (or x itself for kind 0); only which side is the
// output v, on which the state depends, differs. Kinds 5 to 7 (a block
// header can start a predictor there) pass bytes unchanged until the first
// choice, as kind 0 does.
template <bool DECODING>
void RunByteSpan(ByteLagPredictor& predictor, uint8_t* bytes, uint32_t count, uint32_t stride) {
  uint8_t(&marks)[BYTE_KINDS][256] = predictor.histograms;
  const uint32_t kind = predictor.kind;
  const bool lagged = kind - 1 < BYTE_KINDS - 1;
  uint8_t h0 = predictor.history[0], h1 = predictor.history[1];
  uint8_t h2 = predictor.history[2], h3 = predictor.history[3];
  for (uint8_t* const end = bytes + count * stride; bytes != end; bytes += stride) {
    const uint8_t x = *bytes;
    const uint8_t prediction = kind == 1 ? h0 : kind == 2 ? h1 : kind == 3 ? h2 : h3;
    const uint8_t y = lagged ? uint8_t(prediction - x) : x;
    const uint8_t v = DECODING ? y : x;
    marks[0][v] = SEEN;
    marks[1][uint8_t(h0 - v)] = SEEN;
    marks[2][uint8_t(h1 - v)] = SEEN;
    marks[3][uint8_t(h2 - v)] = SEEN;
    marks[4][uint8_t(h3 - v)] = SEEN;
    h3 = h2;
    h2 = h1;
    h1 = h0;
    h0 = v;
    *bytes = y;
  }
  predictor.history[0] = h0;
  predictor.history[1] = h1;
  predictor.history[2] = h2;
  predictor.history[3] = h3;
}

// Runs one byte channel over `values` bytes, every stride-th, span by span.
template <bool DECODING>
void RunByteChannel(ByteLagPredictor& predictor, uint8_t* bytes, uint32_t values, uint32_t stride) {
  uint32_t left = values;
  while (left != 0) {
    const uint32_t untilChoice = UntilChoice(predictor.counter, predictor.mask);
    const uint32_t span = left < untilChoice ? left : untilChoice;
    RunByteSpan<DECODING>(predictor, bytes, span, stride);
    predictor.counter += span;
    bytes += span * stride;
    left -= span;
    if (span == untilChoice) ChooseByteKind(predictor);
  }
}

// The word predictor's span, as the byte predictor's; the kinds above 2
// pass words.
template <bool DECODING>
void RunWordSpan(WordLagPredictor& predictor, uint8_t* bytes, uint32_t count) {
  uint8_t(&marks)[2 * WORD_KINDS][256] = predictor.histograms;
  const uint32_t kind = predictor.kind;
  const bool lagged = kind < WORD_KINDS;
  uint16_t w0 = predictor.history[0], w1 = predictor.history[1], w2 = predictor.history[2];
  for (uint8_t* const end = bytes + 2 * count; bytes != end; bytes += 2) {
    const uint16_t x = uint16_t(bytes[0] | bytes[1] << 8);
    const uint16_t prediction = kind == 0 ? w0 : kind == 1 ? w1 : w2;
    const uint16_t y = lagged ? uint16_t(prediction - x) : x;
    const uint16_t v = DECODING ? y : x;
    const uint16_t r0 = uint16_t(w0 - v), r1 = uint16_t(w1 - v), r2 = uint16_t(w2 - v);
    marks[0][r0 >> 8] = SEEN;
    marks[1][r0 & 0xFF] = SEEN;
    marks[2][r1 >> 8] = SEEN;
    marks[3][r1 & 0xFF] = SEEN;
    marks[4][r2 >> 8] = SEEN;
    marks[5][r2 & 0xFF] = SEEN;
    w2 = w1;
    w1 = w0;
    w0 = v;
    bytes[0] = uint8_t(y);
    bytes[1] = uint8_t(y >> 8);
  }
  predictor.history[0] = w0;
  predictor.history[1] = w1;
  predictor.history[2] = w2;
}

// The first count / 2 byte pairs, span by span; an odd last byte stays.
template <bool DECODING>
void RunWords(WordLagPredictor& predictor, uint8_t* bytes, uint32_t count) {
  uint32_t left = count / 2;
  while (left != 0) {
    const uint32_t untilChoice = UntilChoice(predictor.counter, WORD_MASK);
    const uint32_t span = left < untilChoice ? left : untilChoice;
    RunWordSpan<DECODING>(predictor, bytes, span);
    predictor.counter += span;
    bytes += 2 * span;
    left -= span;
    if (span == untilChoice) ChooseWordKind(predictor);
  }
}

}  // namespace

void ByteLagPredictor::Reset(uint32_t initialKind) {
  std::memset(this, 0, sizeof *this);
  kind = initialKind;
  mask = FIRST_MASK;
}

uint8_t ByteLagPredictor::Decode(uint8_t a) {
  RunByteChannel<true>(*this, &a, 1, 1);
  return a;
}

uint8_t ByteLagPredictor::Encode(uint8_t v) {
  RunByteChannel<false>(*this, &v, 1, 1);
  return v;
}

void WordLagPredictor::Reset(uint32_t initialKind) {
  std::memset(this, 0, sizeof *this);
  kind = initialKind;
  mask = WORD_MASK;
}

uint16_t WordLagPredictor::Decode(uint16_t a) {
  uint8_t bytes[2] = {uint8_t(a), uint8_t(a >> 8)};
  RunWords<true>(*this, bytes, 2);
  return uint16_t(bytes[0] | bytes[1] << 8);
}

uint16_t WordLagPredictor::Encode(uint16_t v) {
  uint8_t bytes[2] = {uint8_t(v), uint8_t(v >> 8)};
  RunWords<false>(*this, bytes, 2);
  return uint16_t(bytes[0] | bytes[1] << 8);
}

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
    decoding ? RunWords<true>(words_, bytes, count) : RunWords<false>(words_, bytes, count);
  } else if (kind_ == KIND_BYTES && channels_ >= 1 && channels_ <= 4) {
    const uint32_t groups = count / channels_;
    for (uint32_t channel = 0; channel < channels_; ++channel) {
      if (decoding) {
        RunByteChannel<true>(bytes_[channel], bytes + channel, groups, channels_);
      } else {
        RunByteChannel<false>(bytes_[channel], bytes + channel, groups, channels_);
      }
    }
  }
}

}  // namespace vzn
