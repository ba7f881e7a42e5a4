#pragma once
// Adaptive delta coding of multimedia-like data: 1 to 4 interleaved byte
// channels or 16-bit little-endian words, each channel with a predictor that
// now and then switches to the lag whose differences had the fewest distinct
// values. Decode undoes what Encode does; both change the state alike.
#include <cstdint>

namespace vzn {

struct ByteLagPredictor {
  // Per kind, the residuals seen since the last choice (non-zero: seen).
  uint8_t histograms[5][256];
  uint8_t history[4];  // history[0] the newest output byte
  uint32_t kind;       // 0 passes bytes, 1-4 subtract from history[kind - 1]
  uint32_t mask;
  uint32_t counter;

  // Cleared, with the given kind and mask 255.
  void Reset(uint32_t initialKind);
  // Output byte for input a.
  uint8_t Decode(uint8_t a);
  // The input that Decode turns into v, with the same change of state.
  uint8_t Encode(uint8_t v);
};

struct WordLagPredictor {
  uint8_t histograms[6][256];  // per kind 0-2: high byte, then low byte
  uint16_t history[3];         // history[0] the newest output word
  uint32_t kind;               // 0-2 subtract from history[kind]; larger passes words
  uint32_t mask;               // always 255
  uint32_t counter;

  void Reset(uint32_t initialKind);
  uint16_t Decode(uint16_t a);
  uint16_t Encode(uint16_t v);
};

class DeltaFilter {
 public:
  static constexpr uint32_t KIND_BYTES = 0;
  static constexpr uint32_t KIND_WORDS = 1;

  // kind 0 with 1-4 channels, or kind 1; anything else makes the filter do
  // nothing. The predictors start with initialKind.
  void Reset(uint32_t initialKind, uint32_t kind, uint32_t channels);
  // Decodes bytes in place. Each call groups from its first byte; the bytes
  // that do not fill a whole group (or word) at the end pass unchanged.
  void Apply(uint8_t* bytes, uint32_t count);
  // The inverse of Apply over the same calls.
  void Encode(uint8_t* bytes, uint32_t count);

 private:
  void Run(uint8_t* bytes, uint32_t count, bool decoding);

  ByteLagPredictor bytes_[4];
  WordLagPredictor words_;
  uint32_t kind_ = 2;  // does nothing until reset
  uint32_t channels_ = 0;
};

}  // namespace vzn
