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

  template <bool kDecoding, class Next>
  void Run(Next next, uint8_t* out, uint32_t count, uint32_t stride);
  void ChooseKind();

  // Which residuals each kind has needed since the last choice: only the
  // number of distinct ones counts, so a mark (a store with no load before
  // it) does what a counter would.
  uint8_t seen_[KIND_COUNT][256];
  uint32_t h0_, h1_, h2_, h3_;  // the channel's last bytes, newest first
  uint32_t kind_;
  uint32_t mask_;
  uint32_t counter_;
};

// The history, the kind and the counter stay in locals for the run: a byte
// store may alias any member, which would otherwise be read back after it.
// Kind 0 sends the byte itself, the others the prediction minus the byte:
// either way the map is its own inverse, so one rule serves both ways. Every
// kind marks the residual it would have needed for the byte.
template <bool kDecoding, class Next>
void BytePredictor::Run(Next next, uint8_t* out, uint32_t count, uint32_t stride) {
  int32_t h0 = int32_t(h0_), h1 = int32_t(h1_), h2 = int32_t(h2_), h3 = int32_t(h3_);
  uint32_t kind = kind_, counter = counter_;
  const uint32_t mask = mask_;
  for (uint32_t i = 0; i < count; ++i) {
    // On the byte values 0 to 255 as integers, then modulo 256; the halving
    // of kind 4 rounds toward minus infinity.
    const uint8_t p1 = uint8_t(h0), p2 = uint8_t(2 * h0 - h1), p3 = uint8_t(3 * h0 - 3 * h1 + h2),
                  p4 = uint8_t((4 * h0 - 3 * h1 + h2) >> 1), p5 = uint8_t(4 * h0 + 6 * h1 - 4 * h2 + h3);
    const uint8_t byte = next();
    // Branches on the kind rather than a table: they go the same way for
    // hundreds of bytes, and a table would put a store and a load into the
    // chain from one byte to the next.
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
    if ((counter & mask) == mask) {
      ChooseKind();
      kind = kind_;
    }
    ++counter;
  }
  counter_ = counter;
  h0_ = uint32_t(h0);
  h1_ = uint32_t(h1);
  h2_ = uint32_t(h2);
  h3_ = uint32_t(h3);
}

}  // namespace vzn
