#pragma once
// The adaptive predictor of one channel of 8-bit samples. A byte travels as
// its difference from one of six polynomial predictions over the channel's
// last four bytes; every 512 or 1,024 bytes the predictor switches to the
// prediction whose residuals took the fewest distinct values meanwhile. The
// choice depends only on the bytes themselves, so the writer runs the same
// updates as the reader and never sends it.
#include <cstddef>
#include <cstdint>

namespace vzn {

class BytePredictor {
 public:
  static constexpr uint32_t KIND_COUNT = 6;
  // The kind is chosen again whenever the counter AND the mask equals the mask.
  static constexpr uint32_t MASK_ONE_CHANNEL = 1023;
  static constexpr uint32_t MASK_TWO_CHANNELS = 511;

  // The state at the start of an entry: everything 0 but the mask.
  void Reset(uint32_t mask);

  // The bytes that count symbols stand for, to out[0], out[stride], ...;
  // nextSymbol() gives the symbols in turn. A decoder that reads the
  // symbols inside the loop overlaps their reading with the predictions.
  template <class NextSymbol>
  void DecodeFrom(NextSymbol nextSymbol, uint8_t* out, uint32_t count, uint32_t stride) {
    Run<true>(nextSymbol, out, count, stride);
  }

  // In place, the count bytes at bytes[0], bytes[stride], ...: coded symbols
  // become the bytes they stand for, or bytes the symbols that code them.
  void DecodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride);
  void EncodeBytes(uint8_t* bytes, uint32_t count, uint32_t stride);

  // One byte at a time.
  uint8_t Decode(uint8_t symbol) {
    DecodeBytes(&symbol, 1, 1);
    return symbol;
  }
  uint8_t Encode(uint8_t value) {
    EncodeBytes(&value, 1, 1);
    return value;
  }

  uint32_t Kind() const { return kind_; }

 private:
  struct InPlace {
    const uint8_t* next;
    uint32_t stride;
    uint8_t operator()() {
      const uint8_t byte = *next;
      next += stride;
      return byte;
    }
  };

  struct History {
    int32_t h0, h1, h2, h3;  // the channel's last bytes, newest first
  };

  template <bool kDecoding, class Next>
  void Run(Next next, uint8_t* out, uint32_t count, uint32_t stride);
  template <bool kDecoding, class Next>
  void RunOfKind(uint32_t kind, Next& next, uint8_t* out, uint32_t count, uint32_t stride, History& history);
  void ChooseKind();

  // Which residuals each kind has needed since the last choice: only the
  // number of distinct ones counts, so a mark (a store with no load before
  // it) does what a counter would.
  uint8_t seen_[KIND_COUNT][256];
  History history_;
  uint32_t kind_;
  uint32_t mask_;
  uint32_t counter_;
};

// The history stays in locals for the run: a byte store may alias any
// member, which would otherwise be read back after it. The run goes in
// stretches up to the next choice of kind, each with its kind fixed, so
// that the loop over a stretch tests neither the counter nor the kind
// (builds for size keep one loop, which tests the kind at every byte).
template <bool kDecoding, class Next>
void BytePredictor::Run(Next next, uint8_t* out, uint32_t count, uint32_t stride) {
  History history = history_;
  while (count > 0) {
    const uint32_t untilChoice = mask_ + 1 - (counter_ & mask_);
    const uint32_t stretch = count < untilChoice ? count : untilChoice;
#ifdef __OPTIMIZE_SIZE__
    RunOfKind<kDecoding>(kind_, next, out, stretch, stride, history);
#else
    switch (kind_) {
      case 0: RunOfKind<kDecoding>(0, next, out, stretch, stride, history); break;
      case 1: RunOfKind<kDecoding>(1, next, out, stretch, stride, history); break;
      case 2: RunOfKind<kDecoding>(2, next, out, stretch, stride, history); break;
      case 3: RunOfKind<kDecoding>(3, next, out, stretch, stride, history); break;
      case 4: RunOfKind<kDecoding>(4, next, out, stretch, stride, history); break;
      default: RunOfKind<kDecoding>(5, next, out, stretch, stride, history); break;
    }
#endif
    counter_ += stretch;
    out += size_t(stretch) * stride;
    count -= stretch;
    if (stretch == untilChoice) ChooseKind();
  }
  history_ = history;
}

// Kind 0 sends the byte itself, the others the prediction minus the byte:
// either way the map is its own inverse, so one rule serves both ways. Every
// kind marks the residual it would have needed for the byte. Inlined where
// the kind is a constant, so that only its own prediction sits in the chain
// from one byte to the next.
template <bool kDecoding, class Next>
inline __attribute__((always_inline)) void BytePredictor::RunOfKind(uint32_t kind, Next& next, uint8_t* out,
                                                                   uint32_t count, uint32_t stride,
                                                                   History& history) {
  int32_t h0 = history.h0, h1 = history.h1, h2 = history.h2, h3 = history.h3;
  for (uint32_t i = 0; i < count; ++i) {
    // On the byte values 0 to 255 as integers, then modulo 256; the halving
    // of kind 4 rounds toward minus infinity.
    const uint8_t p1 = uint8_t(h0), p2 = uint8_t(2 * h0 - h1), p3 = uint8_t(3 * h0 - 3 * h1 + h2),
                  p4 = uint8_t((4 * h0 - 3 * h1 + h2) >> 1), p5 = uint8_t(4 * h0 + 6 * h1 - 4 * h2 + h3);
    const uint8_t byte = next();
    const uint8_t prediction = kind <= 2 ? (kind == 1 ? p1 : p2) : kind == 3 ? p3 : kind == 4 ? p4 : p5;
    const uint8_t mapped = kind == 0 ? byte : uint8_t(prediction - byte);
    const uint8_t value = kDecoding ? mapped : byte;
    out[size_t(i) * stride] = mapped;
    seen_[0][value] = 1;
    seen_[1][uint8_t(p1 - value)] = 1;
    seen_[2][uint8_t(p2 - value)] = 1;
    seen_[3][uint8_t(p3 - value)] = 1;
    seen_[4][uint8_t(p4 - value)] = 1;
    seen_[5][uint8_t(p5 - value)] = 1;
    h3 = h2;
    h2 = h1;
    h1 = h0;
    h0 = value;
  }
  history = {h0, h1, h2, h3};
}

}  // namespace vzn
